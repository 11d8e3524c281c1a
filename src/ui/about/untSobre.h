#pragma once
// The about window: the program's name and version, its licence, the maker's contact links
// and the invitation to a voluntary contribution (payment page or PIX key).

#include "core/product/MakerAddresses.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class ClickableLabel;

class TfrmSobre : public QWidget
{
    Q_OBJECT
public:
    // Creates the window and shows it at once (modeless, on top, centred). It frees itself
    // when closed. Addresses that are still placeholders are left out (with their captions;
    // the contact and contribution blocks go when none of theirs is left).
    explicit TfrmSobre(const MakerAddresses::Addresses& addresses = MakerAddresses::configured(),
                       QWidget* parent = nullptr);

    // A new e-mail to the maker ("mailto:" + address + "?subject=Zolvane").
    void stxtURLEmailClick();
    // The maker's web site.
    void stxtURLSiteClick();
    // The payment page (the contribution link, the "Mercado Pago" button and "ou PIX :").
    void stctxtContribuicaoClick();
    void btbtnMercadoPagoClick();
    void stctxtMercadoPagoClick();
    // Copies the PIX key (the button's caption) to the clipboard and says so.
    void btbtnPIXClick();
    // Entering the memo puts its caret at the start (nothing selected).
    void memMensagemEnter();
    // Shows the licence (textoLicenca) in a window of its own, read-only.
    void stctxtLicencaClick();
    // The program's licence notice, the notices of what it embeds and the licence's full text.
    static QString textoLicenca();

    QWidget* Image1 = nullptr;
    QLabel* stctxtAplicativo = nullptr;
    QLabel* stctxtDescricao = nullptr;
    QLabel* stctxtVersao = nullptr;
    QLabel* stctxSO = nullptr;
    QLabel* stctxContatos = nullptr;
    QLabel* stctxtEmail = nullptr;
    ClickableLabel* stxtURLEmail = nullptr;
    QLabel* stctxtSite = nullptr;
    ClickableLabel* stxtURLSite = nullptr;
    ClickableLabel* stctxtContribuicao = nullptr;
    QPlainTextEdit* memMensagem = nullptr;
    QPushButton* btbtnMercadoPago = nullptr;
    ClickableLabel* StaticText1 = nullptr;
    QPushButton* btbtnPIX = nullptr;
    QPushButton* btbtnFechar = nullptr;
    QWidget* Panel1 = nullptr;
    ClickableLabel* stctxtLicenca = nullptr;
    QPlainTextEdit* memLicenca = nullptr; // the licence window, once shown

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Opens `url` with the desktop, unless `address` is a placeholder.
    void abrir(const QString& address, const QString& url);
    void esconderMarcadores();

    MakerAddresses::Addresses enderecos_;
};
