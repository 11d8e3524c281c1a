/*
 * Shared steps of the jobs that process PDFs. It checks before a run starts, refusing locked or
 * damaged inputs and folders that deny writing, and it builds output names. Every output is
 * written to a temporary sibling, synced, checked, and then either replaces the final file or is
 * removed. processarPorArquivo drives the one-output-per-input jobs: it names each output, refuses
 * outputs that would overwrite an input, groups inputs that share an output so only one writes it,
 * runs the groups, moves the gauge as groups finish and gathers each file's own report into one,
 * in list order.
 */
#include "core/jobs/JobSupport.h"

#include "core/ghostscript/SideBySide.h"
#include "core/pdf/PdfInspection.h"
#include "core/platform/AppPaths.h"
#include "core/platform/FileOps.h"
#include "core/platform/SafeOutput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <cstdlib>
#include <numeric>
#include <unistd.h>
#include <vector>

std::optional<Refusal> checkListedPdfs(const QStringList& files)
{
    QStringList danificados;
    std::optional<Refusal> trancado;
    for (const auto& f : files) {
        const PdfInfo info = inspectPdf(f);
        // A lock refuses only when it is the first lock seen and no damaged file came before it,
        // and locked files never count as damaged. With [A damaged, B locked] the refusal lists A;
        // with [A locked, B damaged] it names A's lock.
        if (info.state == PdfState::Locked && !trancado && danificados.isEmpty())
            trancado = Refusal{QStringLiteral("ALERTA"), lockedListMessage(f)};
        else if (info.state != PdfState::Locked && !info.ok())
            danificados << f;
    }
    // The first file that stops the start decides the kind: a lock, or every damaged file.
    if (trancado)
        return trancado;
    if (!danificados.isEmpty())
        return Refusal{QStringLiteral("ALERTA"), damagedListMessage(danificados)};
    return std::nullopt;
}

std::optional<Refusal> validarArquivoEscolhido(const QString& arquivo)
{
    const PdfInfo info = inspectPdf(arquivo);
    // Tested before ok(), so a locked file gets the lock message, worded for one chosen file
    // rather than a list.
    if (info.state == PdfState::Locked)
        return Refusal{QStringLiteral("ALERTA"),
                       QStringLiteral("Atenção!\nO arquivo:") + arquivo +
                           QStringLiteral(" está bloqueado por senha. Desbloqueie o arquivo "
                                          "antes de prosseguir.")};
    if (!info.ok())
        return Refusal{QStringLiteral("ALERTA"), damagedListMessage(arquivo)};
    return std::nullopt;
}

QString lockedListMessage(const QString& path)
{
    return QStringLiteral("Atenção!\nO arquivo:") + path +
           QStringLiteral(" está bloqueado por senha. Desbloqueie o arquivo ou remova-o da lista "
                          "antes de prosseguir.");
}

QString damagedListMessage(const QString& path)
{
    return QStringLiteral("O arquivo:") + path +
           QStringLiteral(" está danificado ou não foi encontrado. Corrija o arquivo ou remova-o "
                          "da lista antes de prosseguir.");
}

QString damagedListMessage(const QStringList& paths)
{
    // One path reuses the single-file wording; two or more are listed one per line with plural
    // wording.
    if (paths.size() == 1)
        return damagedListMessage(paths.front());
    return QStringLiteral("Os arquivos:\n") + paths.join(QLatin1Char('\n')) +
           QStringLiteral("\nestão danificados ou não foram encontrados. Corrija os arquivos ou "
                          "remova-os da lista antes de prosseguir.");
}

std::optional<Refusal> recusaPastaSemPermissao(const QString& pasta)
{
    // A blank folder is never refused.
    if (pasta.trimmed().isEmpty())
        return std::nullopt;
    const QByteArray modelo = QFile::encodeName(AppPaths::withTrailingSeparator(pasta) +
                                                QStringLiteral(".zolvane-XXXXXX"));
    // Probes by creating a uniquely named hidden file from a mkstemp template; the vector copy
    // carries the terminating zero because mkstemp rewrites the XXXXXX in place.
    std::vector<char> nome(modelo.constData(), modelo.constData() + modelo.size() + 1);
    const int fd = ::mkstemp(nome.data());
    // Created: the folder is writable, so the probe is closed and deleted at once.
    if (fd >= 0) {
        ::close(fd);
        ::unlink(nome.data());
        return std::nullopt;
    }
    // Only EACCES, EPERM and EROFS become a refusal, and errno is read straight after mkstemp.
    if (errno != EACCES && errno != EPERM && errno != EROFS)
        return std::nullopt; // a folder that does not exist: the run itself says so
    return Refusal{QStringLiteral("Aviso"),
                   QStringLiteral("Sem permissão para gravar em ") + QDir::cleanPath(pasta) +
                       QStringLiteral(". Escolha outra pasta antes de prosseguir.")};
}

std::optional<Refusal> recusaPastasSemPermissao(const QStringList& pastas)
{
    QStringList vistas;
    for (const QString& p : pastas) {
        // Folders are compared by cleaned absolute path, so one folder spelled several ways is
        // probed once; the first refusal ends the scan.
        const QString pasta = QDir::cleanPath(QFileInfo(p).absoluteFilePath());
        if (vistas.contains(pasta))
            continue;
        vistas << pasta;
        if (auto r = recusaPastaSemPermissao(p))
            return r;
    }
    return std::nullopt;
}

QStringList pastasDeSaidaPorArquivo(const QStringList& files, const QString& pastaPadrao)
{
    // A default folder replaces every input's folder, so one entry is returned; otherwise one
    // folder per file, repeats included (recusaPastasSemPermissao skips them).
    if (!pastaPadrao.trimmed().isEmpty())
        return {pastaPadrao.trimmed()};
    QStringList pastas;
    for (const QString& f : files)
        pastas << AppPaths::folderPart(f);
    return pastas;
}

QString entradaSubstituida(const QString& output, const QStringList& inputs)
{
    // The first input that sameFile matches with the output, or an empty string; callers take a
    // non-empty result as an output that would overwrite an input.
    for (const auto& input : inputs)
        if (sameFile(output, input))
            return input;
    return {};
}

QString motivoSaidaIgualEntrada(const QString& output)
{
    return QStringLiteral("o arquivo de destino ") + output +
           QStringLiteral(" é um dos arquivos de entrada e não será substituído");
}

QString motivoSemEspaco()
{
    return QStringLiteral("não há espaço livre no disco");
}

QString motivoNaoGravou()
{
    return QStringLiteral("não foi possível gravar o arquivo de destino");
}

QString motivoNomeLongo()
{
    return QStringLiteral("o nome do arquivo de destino é longo demais para o sistema de "
                          "arquivos");
}

QString motivoFalhaGravacao(const QString& temp, int err)
{
    // The error code is tested first; failing that, the temp's folder is asked whether it lacks
    // room for what was written so far (0 when the temp is gone), so a full disk is still named.
    if (isNoSpaceError(err))
        return motivoSemEspaco();
    const QFileInfo fi(temp);
    if (noSpaceLeft(fi.absolutePath(), fi.exists() ? fi.size() : 0))
        return motivoSemEspaco();
    return motivoNaoGravou();
}

QString concluirSaida(const QString& temp, const QString& finalPath,
                      const std::function<QString(const QString& temp)>& check)
{
    QString reason;
    // Order matters: the temp is synced before check reads it, and replaceFile runs only after
    // both succeed, so the final file is replaced only by synced, checked bytes. Any failure
    // removes the temp; an empty return means the output is in place.
    if (const int err = syncFile(temp); err != 0)
        reason = motivoFalhaGravacao(temp, err);
    else if (check)
        reason = check(temp);
    if (reason.isEmpty() && !replaceFile(temp, finalPath))
        reason = nameTooLong(finalPath) ? motivoNomeLongo() : motivoNaoGravou();
    if (!reason.isEmpty())
        QFile::remove(temp);
    return reason;
}

QString gravarSaida(const QString& finalPath, const QByteArray& bytes,
                    const std::function<QString(const QString& temp)>& check)
{
    // Refuses before writing anything when the destination folder is not an existing directory or
    // the final name is too long for the file system.
    if (!QFileInfo(QFileInfo(finalPath).absolutePath()).isDir())
        return motivoNaoGravou();
    if (nameTooLong(finalPath))
        return motivoNomeLongo();
    const QString temp = temporarySibling(finalPath);
    if (const int err = writeFileDurably(temp, bytes); err != 0)
        return motivoFalhaGravacao(temp, err);
    return concluirSaida(temp, finalPath, check);
}

QString copiarParaSaida(const QString& source, const QString& finalPath)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return QStringLiteral("arquivo não encontrado");
    const QByteArray bytes = in.readAll();
    // The whole source is read into memory; fewer bytes than its size counts as a read failure,
    // reported as damaged.
    if (bytes.size() != in.size())
        return QStringLiteral("arquivo danificado ou ilegível");
    // The check reads the synced temp back and compares it byte for byte with the source.
    return gravarSaida(finalPath, bytes, [&](const QString& temp) {
        QFile out(temp);
        return out.open(QIODevice::ReadOnly) && out.readAll() == bytes ? QString()
                                                                       : motivoNaoGravou();
    });
}

QString nomeArquivoSaida(const QString& input, const QString& pastaPadrao, const QString& sufixo)
{
    const QString pasta = pastaPadrao.trimmed();
    // A blank default folder keeps the output beside its input; otherwise the trimmed folder gets
    // a trailing separator. Both join the input's baseName with the suffix.
    if (pasta.isEmpty())
        return AppPaths::folderPart(input) + AppPaths::baseName(input) + sufixo;
    return AppPaths::withTrailingSeparator(pasta) + AppPaths::baseName(input) + sufixo;
}

namespace {

QString identidade(const QString& path)
{
    const QFileInfo fi(path);
    // canonicalFilePath resolves links and is empty for a missing file; the absolute path is the
    // fallback, so two spellings of one existing file compare equal.
    const QString canonical = fi.canonicalFilePath();
    return canonical.isEmpty() ? fi.absoluteFilePath() : canonical;
}

} // namespace

JobReport processarPorArquivo(
    JobUi& ui, const QString& descricao, const QStringList& files, const QString& pastaPadrao,
    const QString& sufixo,
    const std::function<ResultadoArquivo(const QString& input, const QString& output,
                                         JobReport& report)>& perFile,
    SaidasExistentes quandoExiste)
{
    JobReport report;
    report.outputFolder = pastaPadrao.trimmed();
    ui.setDescricao(descricao);
    ui.setGaugeMax(int(files.size()));
    ui.setGaugePos(0);

    // Pendente: not reached (the list ended by cancellation); Recusado: refused before any run;
    // Feito: its turn came, whatever the result.
    enum class Estado
    {
        Pendente,
        Recusado,
        Feito,
    };
    struct PorArquivo
    {
        QString output;
        Estado estado = Estado::Pendente;
        ResultadoArquivo resultado = ResultadoArquivo::Falhou;
        // Each file writes failures and notes into its own report, so groups never share one;
        // these are merged afterwards in list order, not completion order.
        JobReport parte;
    };
    std::vector<PorArquivo> arquivos(size_t(files.size()));
    // Inputs that share an output, in list order: two different inputs with the same name sent
    // to one default folder must not silently replace each other's output.
    std::vector<std::vector<int>> grupos;
    QHash<QString, int> grupoDe;
    for (int i = 0; i < files.size(); ++i) {
        PorArquivo& a = arquivos[size_t(i)];
        a.output = nomeArquivoSaida(files[i], pastaPadrao, sufixo);
        // An output that is the same file as any listed input is refused and joins no group, so it
        // never runs.
        if (!entradaSubstituida(a.output, files).isEmpty()) {
            a.estado = Estado::Recusado;
            a.parte.fail(files[i], motivoSaidaIgualEntrada(a.output));
            continue;
        }
        // Groups are keyed by absolute output path. Example: a/x.pdf and b/x.pdf sent to one
        // default folder get the same output and form one group [0, 1].
        const QString chave = QFileInfo(a.output).absoluteFilePath();
        const auto g = grupoDe.constFind(chave);
        if (g == grupoDe.constEnd()) {
            grupoDe.insert(chave, int(grupos.size()));
            grupos.push_back({i});
        } else {
            grupos[size_t(*g)].push_back(i);
        }
    }

    // With Numerar, each group takes the name nomeLivre gives for its shared output, so all
    // members of a group keep sharing one output.
    if (quandoExiste == SaidasExistentes::Numerar) {
        for (const auto& grupo : grupos) {
            const QString livre = nomeLivre(arquivos[size_t(grupo.front())].output);
            for (int i : grupo)
                arquivos[size_t(i)].output = livre;
        }
    }

    // Position k once k files are done (the first file starts at 0); never past the last
    // file's index.
    int feitos = int(files.size()) -
                 int(std::accumulate(grupos.begin(), grupos.end(), size_t(0),
                                     [](size_t n, const auto& g) { return n + g.size(); }));
    // feitos starts at the number of refused files, which have nothing to run; posicao starts at
    // -1 so the first advance sets 0. Example: 5 files with 1 refused set positions 0 and 1 at
    // once; 3 files, none refused, end at 2 after all finish, the cap being the last index.
    int posicao = -1;
    // Steps the gauge one position at a time, so the host sees every position in order.
    const auto avancar = [&] {
        for (const int ate = qMin(feitos, int(files.size()) - 1); posicao < ate;)
            ui.setGaugePos(++posicao);
    };
    avancar();
    // The first callback runs one group's files in list order; the second runs once that group is
    // done and advances the gauge by its size.
    runSideBySide(
        int(grupos.size()),
        [&](int g) {
            QString escritoPor; // identity of the input that wrote this group's output
            for (int i : grupos[size_t(g)]) {
                // Cancellation is checked before each file; files not reached stay Pendente and
                // end up pending.
                if (ui.cancelado())
                    return;
                PorArquivo& a = arquivos[size_t(i)];
                a.estado = Estado::Feito;
                // A later member whose input is a different file from the one that already wrote
                // the output fails instead of replacing it; the same file listed twice has the
                // same identity and runs again.
                if (!escritoPor.isEmpty() && escritoPor != identidade(files[i])) {
                    a.parte.fail(files[i], QStringLiteral("outro arquivo da lista já gerou o "
                                                          "arquivo de destino ") +
                                               a.output);
                    continue;
                }
                a.resultado = perFile(files[i], a.output, a.parte);
                // Only Escrito records the writer; after a failed or cancelled member the next one
                // may still try the output.
                if (a.resultado == ResultadoArquivo::Escrito)
                    escritoPor = identidade(files[i]);
            }
        },
        [&](int g) {
            feitos += int(grupos[size_t(g)].size());
            avancar();
        });

    QStringList pendentes;
    for (int i = 0; i < files.size(); ++i) {
        PorArquivo& a = arquivos[size_t(i)];
        report.failures += a.parte.failures;
        report.notes += a.parte.notes;
        report.notKept += a.parte.notKept;
        report.sizes += a.parte.sizes;
        // Pending means never reached, or cancelled during its own run; refused files and finished
        // failures are not pending. Only Escrito outputs enter written, in list order.
        if (a.estado == Estado::Pendente ||
            (a.estado == Estado::Feito && a.resultado == ResultadoArquivo::Cancelado))
            pendentes << files[i];
        else if (a.estado == Estado::Feito && a.resultado == ResultadoArquivo::Escrito)
            report.wrote(a.output);
    }
    // Any pending file marks the report Cancelled, including a cancel noticed between files before
    // any run was stopped.
    if (!pendentes.isEmpty()) {
        report.stop.kind = JobStop::Kind::Cancelled;
        report.stop.pending = pendentes;
    }
    return report;
}

QStringList saidasPorArquivoExistentes(const QStringList& files, const QString& pastaPadrao,
                                       const QString& sufixo)
{
    QStringList saidas;
    // The outputs processarPorArquivo would try, leaving out any that is one of the inputs;
    // existentes gives the result for them.
    for (const QString& f : files)
        if (const QString saida = nomeArquivoSaida(f, pastaPadrao, sufixo);
            entradaSubstituida(saida, files).isEmpty())
            saidas << saida;
    return existentes(saidas);
}
