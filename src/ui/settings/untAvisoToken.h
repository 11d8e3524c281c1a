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
    void changeEvent(QEvent* event) override;
    void done(int result) override;

private:
    // Black and red as the design gives them, moved only as far as the style's background
    // needs for them to stay readable.
    void ajustarCores();
};
