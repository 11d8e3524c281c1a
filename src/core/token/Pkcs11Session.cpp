/*
 * Keeps one libp11 context for a loaded PKCS#11 module and maps its failures to TokenStatus values
 * and user-facing texts. refresh either confirms that the tokens already seen still answer, or
 * unloads and walks the candidate modules, keeping the first that shows an initialised token.
 * login then authenticates one of those slots, and unload logs out and releases everything in
 * reverse order. A custom OpenSSL UI method, bound to the session in load, lets libp11 ask the
 * stored prompt for the PIN again when a key demands it at each use.
 */
#include "core/token/Pkcs11Session.h"

#include "core/token/Pkcs11Modules.h"

#include <QFile>
#include <QFileInfo>
#include <QLibrary>

#include <p11-kit/pkcs11.h>

#include <openssl/err.h>
#include <openssl/ui.h>

namespace {

// PKCS#11 return values that libp11 puts into the OpenSSL error queue as the reason code.
constexpr unsigned long kCkrPinIncorrect = 0xA0;
constexpr unsigned long kCkrPinInvalid = 0xA1;
constexpr unsigned long kCkrPinLenRange = 0xA2;
constexpr unsigned long kCkrPinExpired = 0xA3;
constexpr unsigned long kCkrPinLocked = 0xA4;

// Drains the whole OpenSSL error queue so that none of it leaks into later calls, keeping the last
// (most recent) code. Only a locked PIN is told apart; every other reason, and an empty queue
// (reason 0), reads as WrongPin.
TokenStatus loginFailure()
{
    unsigned long err = 0, e;
    while ((e = ERR_get_error()) != 0)
        err = e;
    switch (ERR_GET_REASON(err)) {
    case kCkrPinLocked:
        return TokenStatus::PinLocked;
    case kCkrPinIncorrect:
    case kCkrPinInvalid:
    case kCkrPinLenRange:
    case kCkrPinExpired:
    default:
        return TokenStatus::WrongPin;
    }
}

} // namespace

namespace {

// Each status with its English diagnostic and, for a failure, the Portuguese reason.
const struct
{
    TokenStatus status;
    const char* name;
    const char* reason;
} kStatusTexts[] = {
    {TokenStatus::Ok, "ok", ""},
    {TokenStatus::NoModule, "no PKCS#11 module",
     "nenhum módulo de Token (PKCS#11) foi encontrado neste computador"},
    {TokenStatus::NoToken, "no token", "nenhum Token com certificado de assinatura foi encontrado"},
    {TokenStatus::Expired, "certificate expired",
     "o certificado do Token está fora do prazo de validade"},
    {TokenStatus::NotFound, "certificate not found",
     "o certificado escolhido não está mais no Token"},
    {TokenStatus::PinCancelled, "PIN prompt cancelled", "o PIN do Token não foi informado"},
    {TokenStatus::WrongPin, "wrong PIN", "o Token recusou o PIN informado"},
    {TokenStatus::PinLocked, "PIN locked", "o PIN do Token está bloqueado"},
    {TokenStatus::NoKey, "private key not on the token",
     "a chave privada do certificado não está no Token"},
};

} // namespace

// A linear lookup in kStatusTexts; a status missing from the table gives "?" here and "" from
// tokenStatusReason.
const char* tokenStatusName(TokenStatus status)
{
    for (const auto& t : kStatusTexts)
        if (t.status == status)
            return t.name;
    return "?";
}

QString tokenStatusReason(TokenStatus status)
{
    for (const auto& t : kStatusTexts)
        if (t.status == status)
            return QString::fromUtf8(t.reason);
    return {};
}

// The OpenSSL UI method libp11 uses when a key asks for the PIN again at each signature.
struct Pkcs11Session::UiMethod
{
    UI_METHOD* method = nullptr;
    ~UiMethod()
    {
        if (method)
            UI_destroy_method(method);
    }

    // Strings other than prompts and verifications are acknowledged with 1 without asking. The
    // user data is the session set in load; with no stored prompt the read fails (0), and a
    // cancelled prompt returns -1. The question is empty because this path has no certificate or
    // label to show.
    static int read(UI* ui, UI_STRING* uis)
    {
        const auto type = UI_get_string_type(uis);
        if (type != UIT_PROMPT && type != UIT_VERIFY)
            return 1;
        auto* self = static_cast<Pkcs11Session*>(UI_get0_user_data(ui));
        if (!self || !self->uiPrompt_)
            return 0;
        SecretBytes pin;
        if (!self->uiPrompt_->askPin(PinQuestion{}, pin))
            return -1;
        return UI_set_result(ui, uis, pin.c_str()) == 0 ? 1 : 0;
    }
};

void Pkcs11Session::CtxFree::operator()(PKCS11_CTX* ctx) const
{
    PKCS11_CTX_free(ctx);
}

Pkcs11Session::Pkcs11Session(QString modulePath)
    : requestedPath_(std::move(modulePath)), ui_(std::make_unique<UiMethod>())
{
    // A failed creation leaves method null; load then does not install it, and per-use PIN
    // requests have no reader.
    ui_->method = UI_create_method("Zolvane token PIN");
    if (ui_->method)
        UI_method_set_reader(ui_->method, &UiMethod::read);
}

Pkcs11Session::~Pkcs11Session()
{
    unload();
}

bool Pkcs11Session::load(const QString& path)
{
    unload();
    // Any earlier module is unloaded first, so a session holds at most one context; on every early
    // return the unique_ptr frees the new context.
    std::unique_ptr<PKCS11_CTX, CtxFree> ctx(PKCS11_CTX_new());
    if (!ctx)
        return false;
    if (PKCS11_CTX_load(ctx.get(), QFile::encodeName(path).constData()) != 0) {
        ERR_clear_error();
        return false; // a failed load leaves nothing to unload
    }
    if (ui_->method)
        PKCS11_set_ui_method(ctx.get(), ui_->method, this);
    ctx_ = std::move(ctx);
    loadedPath_ = path;
    return true;
}

void Pkcs11Session::unload()
{
    if (!ctx_)
        return;
    for (PKCS11_SLOT* slot : tokenSlots()) {
        int loggedIn = 0;
        // Only tokens that need a login and report being logged in are logged out. The slots are
        // released before the module is unloaded because they belong to the context.
        if (slot->token->loginRequired && PKCS11_is_logged_in(slot, 0, &loggedIn) == 0 && loggedIn)
            PKCS11_logout(slot);
    }
    if (slots_)
        PKCS11_release_all_slots(ctx_.get(), slots_, nslots_);
    slots_ = nullptr;
    nslots_ = 0;
    PKCS11_CTX_unload(ctx_.get());
    ctx_.reset();
    loadedPath_.clear();
    ERR_clear_error();
}

std::vector<PKCS11_SLOT*> Pkcs11Session::tokenSlots() const
{
    std::vector<PKCS11_SLOT*> out;
    for (unsigned int i = 0; i < nslots_; ++i)
        if (slots_[i].token && slots_[i].token->initialized)
            out.push_back(&slots_[i]);
    return out;
}

TokenStatus Pkcs11Session::refresh()
{
    if (ctx_) {
        // A token still present answers; one pulled out fails to open a session. The slot
        // list (and the login) is kept while every token answers, and read afresh otherwise.
        bool allAnswer = !tokenSlots().empty();
        for (PKCS11_SLOT* slot : tokenSlots()) {
            PKCS11_CERT* certs = nullptr;
            unsigned int n = 0;
            if (PKCS11_enumerate_certs(slot->token, &certs, &n) != 0)
                allAnswer = false;
        }
        // Enumeration failures of removed tokens leave errors queued; they are dropped whatever
        // the outcome.
        ERR_clear_error();
        if (allAnswer)
            return TokenStatus::Ok;
        unload();
    }
    QStringList candidates = installedPkcs11Modules();
    if (!requestedPath_.isEmpty()) // a missing file is not handed to the loader (it prints)
        candidates =
            QFileInfo::exists(requestedPath_) ? QStringList{requestedPath_} : QStringList{};
    bool anyLoaded = false;
    for (const auto& path : candidates) {
        if (!load(path))
            continue;
        anyLoaded = true;
        // A failed slot listing is treated as an empty one, so this module is unloaded and the
        // next candidate is tried.
        if (PKCS11_enumerate_slots(ctx_.get(), &slots_, &nslots_) != 0) {
            ERR_clear_error();
            slots_ = nullptr;
            nslots_ = 0;
        }
        if (!tokenSlots().empty())
            return TokenStatus::Ok;
        unload();
    }
    // NoToken means at least one module loaded but none showed an initialised token.
    return anyLoaded ? TokenStatus::NoToken : TokenStatus::NoModule;
}

Pkcs11Session::PinFlags Pkcs11Session::pinFlags(PKCS11_SLOT* slot) const
{
    PinFlags out;
    if (!slot || !slot->token)
        return out;
    // Starts from the flags libp11 cached when it listed the slots; these are the answer whenever
    // the live query below cannot be made.
    out.countLow = slot->token->userPinCountLow;
    out.finalTry = slot->token->userPinFinalTry;
    out.locked = slot->token->userPinLocked;
    if (!ctx_ || loadedPath_.isEmpty())
        return out;
    // libp11 reads the flags once, when it lists the slots; the counter moves with every
    // login. The module is loaded already: this finds the same instance, initialised.
    QLibrary module(loadedPath_);
    // QLibrary's destructor does not unload the library, so leaving this scope does not disturb
    // the module that libp11 holds.
    auto getList = reinterpret_cast<CK_C_GetFunctionList>(module.resolve("C_GetFunctionList"));
    CK_FUNCTION_LIST_PTR functions = nullptr;
    if (!getList || getList(&functions) != CKR_OK || !functions || !functions->C_GetTokenInfo)
        return out;
    CK_TOKEN_INFO info{};
    if (functions->C_GetTokenInfo(PKCS11_get_slotid_from_slot(slot), &info) != CKR_OK)
        return out;
    out.countLow = info.flags & CKF_USER_PIN_COUNT_LOW;
    out.finalTry = info.flags & CKF_USER_PIN_FINAL_TRY;
    out.locked = info.flags & CKF_USER_PIN_LOCKED;
    return out;
}

TokenStatus Pkcs11Session::login(PKCS11_SLOT* slot, TokenPinPrompt* prompt, PinQuestion question)
{
    if (!ctx_ || !slot || !slot->token)
        return TokenStatus::NoToken;
    // The prompt is stored before any early return so that the UI reader can ask it later for keys
    // that request the PIN at each use, even on tokens that need no login now.
    uiPrompt_ = prompt;
    if (!slot->token->loginRequired)
        return TokenStatus::Ok;
    int loggedIn = 0;
    if (PKCS11_is_logged_in(slot, 0, &loggedIn) == 0 && loggedIn)
        return TokenStatus::Ok;
    // Clears stale errors so that loginFailure sees only what this login queues.
    ERR_clear_error();
    const PinFlags flags = pinFlags(slot);
    if (flags.locked)
        return TokenStatus::PinLocked;
    int rc;
    // With a PIN pad the token reads the PIN itself, so no prompt is needed or asked.
    if (slot->token->secureLogin) {
        rc = PKCS11_login(slot, 0, nullptr);
    } else {
        if (!prompt)
            return TokenStatus::PinCancelled;
        question.tokenLabel = QString::fromUtf8(slot->token->label).trimmed();
        // A final try outranks a low counter when both flags are set.
        question.warning = flags.finalTry   ? PinWarning::FinalTry
                           : flags.countLow ? PinWarning::CountLow
                                            : PinWarning::None;
        SecretBytes pin;
        if (!prompt->askPin(question, pin))
            return TokenStatus::PinCancelled;
        rc = PKCS11_login(slot, 0, pin.c_str());
    }
    return rc == 0 ? TokenStatus::Ok : loginFailure();
}
