#pragma once
// The output choice of the merge and images starts.

class QLineEdit;
class QWidget;
struct TSaveDialog;

// The save dialog (its default folder as set before), then the chosen name into `saida` when
// it ends in ".pdf" (any case), else `saida` emptied. Cancelled: "Informe o arquivo final
// PDF !" and false.
bool escolherArquivoPDFFinal(TSaveDialog& dialogo, QWidget* parent, QLineEdit* saida);

// A read-only output line without frame whose hint is its text.
QLineEdit* linhaDeSaida(QWidget* parent);
