#pragma once
// The "force reduction" box and its level list of the optimise and protect tabs.

class QCheckBox;
class QComboBox;
class QWidget;

struct ReductionOptions
{
    QCheckBox* forcar = nullptr;
    QComboBox* nivel = nullptr; // "Alto", "Médio", "Baixo"; enabled while the box is checked
};

ReductionOptions criarOpcoesDeReducao(QWidget* parent, const char* boxName, const char* levelName);
