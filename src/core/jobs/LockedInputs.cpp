/*
 * Keeps the passwords of locked inputs in a list keyed by absolute path and shared by every copy
 * of an InputPasswords. The start check uses them to open each locked input and tell a good
 * password from a wrong one or a damaged file. LockedInputs, built from the filled set, writes an
 * unencrypted copy of such an input the first time a job asks for it, caches it by path and
 * returns it in place of the original.
 */
#include "core/jobs/LockedInputs.h"

#include "core/pdf/PdfInspection.h"
#include "core/pdf/PdfUnlock.h"
#include "core/platform/RunFolder.h"

#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// absoluteFilePath does not resolve links, so two paths to one file through a link are two keys.
QString chave(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}

} // namespace

// Giving a password undoes an earlier decline of the same path.
void InputPasswords::set(const QString& path, SecretBytes senha)
{
    Entry& e = add(path);
    e.senha = std::move(senha);
    e.declined = false;
}

void InputPasswords::decline(const QString& path)
{
    Entry& e = add(path);
    e.senha.clear();
    e.declined = true;
}

const SecretBytes* InputPasswords::find(const QString& path) const
{
    const Entry* e = entry(path);
    return e && !e->declined ? &e->senha : nullptr;
}

bool InputPasswords::declined(const QString& path) const
{
    const Entry* e = entry(path);
    return e && e->declined;
}

const InputPasswords::Entry* InputPasswords::entry(const QString& path) const
{
    if (!entries_)
        return nullptr;
    const QString k = chave(path);
    for (const Entry& e : *entries_)
        if (e.path == k)
            return &e;
    return nullptr;
}

// Creates the shared list on first use. A path already listed returns its entry, so each path has
// at most one, and the returned reference holds until the next append.
InputPasswords::Entry& InputPasswords::add(const QString& path)
{
    if (!entries_)
        entries_ = std::make_shared<std::vector<Entry>>();
    const QString k = chave(path);
    for (Entry& e : *entries_)
        if (e.path == k)
            return e;
    entries_->push_back(Entry{k, SecretBytes(), false});
    return entries_->back();
}

std::optional<Refusal> checkListedPdfs(const QStringList& files, const InputPasswords& senhas,
                                       bool semRecusados)
{
    // The first file that stops the start decides the kind: its lock (or wrong password), or
    // every damaged or missing file of the list in one refusal.
    QStringList danificados;
    std::optional<Refusal> trancado;
    // For [damaged A, locked B] the result is the damaged refusal naming A and any later damaged
    // files; for [locked B, damaged A] it is the lock refusal for B. trancado is set only while no
    // lock or damage has been seen yet.
    for (const auto& f : files) {
        const PdfInfo info = inspectPdf(f);
        if (info.state == PdfState::Locked) {
            if (semRecusados && senhas.declined(f))
                continue;
            const SecretBytes* senha = senhas.find(f);
            if (!senha) {
                if (!trancado && danificados.isEmpty())
                    trancado = Refusal{QStringLiteral("ALERTA"), lockedListMessage(f)};
                continue;
            }
            // Still locked with the password means a wrong password; any other state that is not
            // Ok counts as damaged.
            const PdfState aberto = inspectPdfWithPassword(f, *senha).state;
            if (aberto == PdfState::Locked && !trancado && danificados.isEmpty())
                trancado = Refusal{QStringLiteral("ALERTA"), senhaIncorretaMessage(f)};
            else if (aberto != PdfState::Ok && aberto != PdfState::Locked)
                danificados << f;
        } else if (!info.ok()) {
            danificados << f;
        }
    }
    if (trancado)
        return trancado;
    if (!danificados.isEmpty())
        return Refusal{QStringLiteral("ALERTA"), damagedListMessage(danificados)};
    return std::nullopt;
}

std::optional<Refusal> validarArquivoAbrivel(const QString& arquivo)
{
    const PdfState state = inspectPdf(arquivo).state;
    if (state != PdfState::Ok && state != PdfState::Locked)
        return Refusal{QStringLiteral("ALERTA"), damagedListMessage(arquivo)};
    return std::nullopt;
}

int totalPaginas(const QString& path, const InputPasswords& senhas)
{
    const SecretBytes* senha = senhas.find(path);
    return senha ? inspectPdfWithPassword(path, *senha).pages : TotalPaginasPDF(path);
}

QString senhaIncorretaMessage(const QString& path)
{
    return QStringLiteral("Atenção!\nA senha informada não abre o arquivo:") + path;
}

QString pedidoDeSenha(const QString& path)
{
    return QStringLiteral("O arquivo ") + QFileInfo(path).fileName() +
           QStringLiteral(" está protegido por senha. Informe a senha para abri-lo:");
}

LockedInputs::LockedInputs(InputPasswords senhas) : senhas_(std::move(senhas)) {}

LockedInputs::~LockedInputs() = default;

QString LockedInputs::readable(const QString& original)
{
    const SecretBytes* senha = senhas_.find(original);
    if (!senha)
        return original;
    const QString k = chave(original);
    if (const auto it = copies_.constFind(k); it != copies_.constEnd())
        return *it;
    // A file with a password that is not locked is read as it is.
    if (inspectPdf(original).state != PdfState::Locked)
        return original;
    // The folder is made once, for the first copy needed; if it cannot be made, the original is
    // read and the next call tries again.
    if (!folder_) {
        folder_ = std::make_unique<QTemporaryDir>(RunFolder::privateFolder() +
                                                  QStringLiteral("desbloqueados-XXXXXX"));
        if (!folder_->isValid()) {
            folder_.reset();
            return original;
        }
    }
    // Copies are numbered by how many exist, so the first is 1.pdf. A failed copy is not cached,
    // leaving its number and its file for the next try.
    const QString copy = folder_->filePath(QStringLiteral("%1.pdf").arg(copies_.size() + 1));
    if (!writeUnlockedCopy(original, *senha, copy).isEmpty())
        return original;
    copies_.insert(k, copy);
    return copy;
}

QStringList LockedInputs::readable(const QStringList& originals)
{
    QStringList out;
    out.reserve(originals.size());
    for (const auto& f : originals)
        out << readable(f);
    return out;
}
