#pragma once
// One PKCS#11 module loaded through libp11 for the length of a signing run: the module found
// by discovery (or named explicitly), its slot list kept up to date, and the login to a token.
// The context is unloaded and freed when the session goes.

#include "core/token/TokenPinPrompt.h"

#include <QString>
#include <QStringList>

#include <libp11.h>

#include <memory>
#include <vector>

// Why a token operation did not succeed.
enum class TokenStatus
{
    Ok,
    NoModule,     // no PKCS#11 module is installed, or none could be loaded
    NoToken,      // no token is present, or none holds a usable signing certificate
    Expired,      // the token's signing certificates have all expired
    NotFound,     // no certificate with the serial number asked for
    PinCancelled, // the user cancelled the PIN prompt
    WrongPin,     // the token refused the PIN (wrong, too short or too long)
    PinLocked,    // the token's PIN is blocked
    NoKey,        // the certificate's private key is not on the token
};

// A short English description for diagnostics (never shown in place of the job's messages).
const char* tokenStatusName(TokenStatus status);

// The Portuguese reason for a token step that did not succeed, as the user reads it ("" for
// Ok).
QString tokenStatusReason(TokenStatus status);

class Pkcs11Session
{
public:
    // `modulePath` names the module to load; empty means discovery (installedPkcs11Modules(),
    // in order: the first module that shows an initialised token is kept).
    explicit Pkcs11Session(QString modulePath = QString());
    ~Pkcs11Session();
    Pkcs11Session(const Pkcs11Session&) = delete;
    Pkcs11Session& operator=(const Pkcs11Session&) = delete;

    // Loads the module when none is loaded yet, or checks that the tokens seen before still
    // answer (a token pulled out since the last call makes the module be read afresh, and its
    // login is gone). Ok when at least one initialised token is present; NoModule or NoToken
    // otherwise.
    TokenStatus refresh();

    // The slots that hold an initialised token, in slot order (valid until the next refresh).
    std::vector<PKCS11_SLOT*> tokenSlots() const;

    // Logs in to the token of `slot` unless it is logged in already: with the PIN pad when
    // the token has one, else with the PIN that `prompt` gives (wiped right after the login).
    // Tokens that need no login succeed at once. The token's PIN flags are read afresh first:
    // a blocked PIN is PinLocked without a question; a low counter or a last try is told to
    // the prompt. `question` carries the certificate the PIN unlocks; the token's label and
    // the warning are filled in here.
    TokenStatus login(PKCS11_SLOT* slot, TokenPinPrompt* prompt, PinQuestion question = {});

    // The token's user-PIN flags as it reports them now.
    struct PinFlags
    {
        bool countLow = false;
        bool finalTry = false;
        bool locked = false;
    };
    // Read with C_GetTokenInfo from the loaded module; the flags seen when the slots were
    // listed when the module does not answer.
    PinFlags pinFlags(PKCS11_SLOT* slot) const;

    // The module in use ("" before a successful refresh).
    QString modulePath() const { return loadedPath_; }

private:
    struct CtxFree
    {
        void operator()(PKCS11_CTX* ctx) const;
    };

    bool load(const QString& path);
    void unload();

    QString requestedPath_;
    QString loadedPath_;
    std::unique_ptr<PKCS11_CTX, CtxFree> ctx_;
    PKCS11_SLOT* slots_ = nullptr; // owned by ctx_ (released in unload)
    unsigned int nslots_ = 0;
    TokenPinPrompt* uiPrompt_ = nullptr; // for keys that ask for the PIN at every use
    struct UiMethod;
    std::unique_ptr<UiMethod> ui_;
};
