#pragma once
// The token's PIN prompt, which each front end provides (a dialog in the windows, the terminal
// or standard input in zolvane-cli, a scripted answer in the tests). The PIN travels in a
// SecretBytes buffer that wipes itself; it is never logged, stored or shown.

#include "core/platform/SecretBytes.h"

#include <QString>

class TokenPinPrompt
{
public:
    virtual ~TokenPinPrompt() = default;

    // Asks for the PIN of the token called `tokenLabel` and puts it into `pin`. Returns false
    // when the user cancelled (or nothing could be read): the login then fails like a wrong PIN.
    // Called on the thread that loads the certificate; the sign job hands the question to its
    // host's (user-interface) thread, so a window can be shown from there.
    virtual bool askPin(const QString& tokenLabel, SecretBytes& pin) = 0;
};
