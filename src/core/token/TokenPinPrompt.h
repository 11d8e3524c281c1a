#pragma once
// The token's PIN prompt, which each front end provides (a dialog in the windows, the terminal
// or standard input in zolvane-cli, a scripted answer in the tests). The PIN travels in a
// SecretBytes buffer that wipes itself; it is never logged, stored or shown.

#include "core/platform/SecretBytes.h"

#include <QDateTime>
#include <QString>

// What the token says of its PIN counter just before the question.
enum class PinWarning
{
    None,
    CountLow, // a wrong PIN was entered since the last good one
    FinalTry, // one more wrong PIN blocks the token
};

// The Portuguese warning for the prompt ("" for None).
QString pinWarningText(PinWarning warning);

// What the prompt shows beside the question.
struct PinQuestion
{
    QString tokenLabel; // "" when the token is not known (a key asking again while signing)
    PinWarning warning = PinWarning::None;
    // The certificate the PIN unlocks (blank when not known).
    QString holder, issuer;
    QDateTime notBefore, notAfter;

    // "Certificado: <holder>\nEmitido por: <issuer>\nVálido de dd/MM/yyyy a dd/MM/yyyy", the
    // lines that are known; "" without a certificate.
    QString certificateText() const;
    // The whole question: the certificate, the warning and "Informe o PIN do Token:", the
    // parts that are there joined by `separator`.
    QString text(const QString& separator) const;
};

class TokenPinPrompt
{
public:
    virtual ~TokenPinPrompt() = default;

    // Asks for the PIN that `question` describes and puts it into `pin`. Returns false when the
    // user cancelled (or nothing could be read): the login then fails like a wrong PIN.
    // Called on the thread that loads the certificate; the sign job hands the question to its
    // host's (user-interface) thread, so a window can be shown from there.
    virtual bool askPin(const PinQuestion& question, SecretBytes& pin) = 0;
};
