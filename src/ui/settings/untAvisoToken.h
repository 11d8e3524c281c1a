#pragma once
// The token-model warning window: which USB token models this version supports.

#include <QDialog>

class QLabel;
class QPushButton;
class QSvgWidget;

class TfrmAvisoToken : public QDialog
{
    Q_OBJECT
public:
    // A modal window with the warning texts, the token picture and "&Fechar", centred on the
    // screen and kept on top.
    explicit TfrmAvisoToken(QWidget* parent = nullptr);

    QLabel* stctxtAtencao = nullptr;
    QLabel* stctxtModeloSuportado = nullptr;
    QLabel* stctxtModelos = nullptr;
    QSvgWidget* imgToken = nullptr;
    QPushButton* btbtnFechar = nullptr;

protected:
    void done(int result) override;
};
