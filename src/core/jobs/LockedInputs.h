#pragma once
// Inputs that need a password: the passwords a front end gathered for a run, the start check
// that uses them, and the readable copies the jobs work on.

#include "core/jobs/JobSupport.h"
#include "core/platform/SecretBytes.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class QTemporaryDir;

// The passwords of a run's locked inputs, by input path (compared as absolute paths). A file
// the user chose not to unlock is listed without a password: the start goes on and the job
// reports it as locked. Copies of one set share the same secrets, which are wiped when the
// last copy goes; fill the set before handing it over.
class InputPasswords
{
public:
    void set(const QString& path, SecretBytes senha);
    void decline(const QString& path);

    // The password given for `path`, or nullptr.
    const SecretBytes* find(const QString& path) const;
    // Whether the user chose not to unlock `path`.
    bool declined(const QString& path) const;
    bool isEmpty() const { return !entries_ || entries_->empty(); }

private:
    struct Entry
    {
        QString path;
        SecretBytes senha;
        bool declined = false;
    };
    const Entry* entry(const QString& path) const;
    Entry& add(const QString& path);

    std::shared_ptr<std::vector<Entry>> entries_;
};

// The start check of listed PDFs, knowing the passwords: as checkListedPdfs, except that a
// locked file with a password that opens it passes, a password that does not open its file is
// refused with senhaIncorretaMessage, and a locked file the user chose not to unlock passes
// when `semRecusados` (a job that goes on without it and reports it), else is refused as locked
// (a merge cannot leave a file out).
std::optional<Refusal> checkListedPdfs(const QStringList& files, const InputPasswords& senhas,
                                       bool semRecusados = true);

// The file chooser's test for a front end that asks for passwords when the job starts
// (split, export): a damaged or missing file is refused, a locked one is accepted.
std::optional<Refusal> validarArquivoAbrivel(const QString& arquivo);

// The page count of `path`, opened with its password when `senhas` has one (0 when it does not
// open).
int totalPaginas(const QString& path, const InputPasswords& senhas);

// "Atenção!\nA senha informada não abre o arquivo:<path>"
QString senhaIncorretaMessage(const QString& path);

// "O arquivo <nome> está protegido por senha. Informe a senha para abri-lo:"
QString pedidoDeSenha(const QString& path);

// The files a job reads for its inputs. A locked input whose password is known is read from a
// copy without encryption, written when first asked for into a folder of its own inside the run
// folder (readable by the user only); every other input is read as it is (its own check then
// reports it). The copies are removed when this object goes, and with the run folder when the
// process is stopped by a signal. Outputs are still named from the original paths.
class LockedInputs
{
public:
    explicit LockedInputs(InputPasswords senhas);
    ~LockedInputs();
    LockedInputs(const LockedInputs&) = delete;
    LockedInputs& operator=(const LockedInputs&) = delete;

    // The file to read for `original`: the copy, or `original` itself.
    QString readable(const QString& original);
    QStringList readable(const QStringList& originals);

private:
    InputPasswords senhas_;
    std::unique_ptr<QTemporaryDir> folder_;
    QHash<QString, QString> copies_;
};
