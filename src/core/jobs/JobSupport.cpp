#include "core/jobs/JobSupport.h"

#include "core/ghostscript/SideBySide.h"
#include "core/pdf/PdfInspection.h"
#include "core/platform/AppPaths.h"
#include "core/platform/FileOps.h"
#include "core/platform/SafeOutput.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <numeric>
#include <vector>

std::optional<Refusal> checkListedPdfs(const QStringList& files)
{
    for (const auto& f : files) {
        const PdfInfo info = inspectPdf(f);
        if (info.state == PdfState::Locked)
            return Refusal{QStringLiteral("ALERTA"), lockedListMessage(f)};
        if (!info.ok())
            return Refusal{QStringLiteral("ALERTA"), damagedListMessage(f)};
    }
    return std::nullopt;
}

std::optional<Refusal> validarArquivoEscolhido(const QString& arquivo)
{
    const PdfInfo info = inspectPdf(arquivo);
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

QString entradaSubstituida(const QString& output, const QStringList& inputs)
{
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
    if (bytes.size() != in.size())
        return QStringLiteral("arquivo danificado ou ilegível");
    return gravarSaida(finalPath, bytes, [&](const QString& temp) {
        QFile out(temp);
        return out.open(QIODevice::ReadOnly) && out.readAll() == bytes ? QString()
                                                                       : motivoNaoGravou();
    });
}

QString nomeArquivoSaida(const QString& input, const QString& pastaPadrao, const QString& sufixo)
{
    const QString pasta = pastaPadrao.trimmed();
    if (pasta.isEmpty())
        return AppPaths::folderPart(input) + AppPaths::baseName(input) + sufixo;
    return AppPaths::withTrailingSeparator(pasta) + AppPaths::baseName(input) + sufixo;
}

namespace {

QString identidade(const QString& path)
{
    const QFileInfo fi(path);
    const QString canonical = fi.canonicalFilePath();
    return canonical.isEmpty() ? fi.absoluteFilePath() : canonical;
}

} // namespace

JobReport processarPorArquivo(
    JobUi& ui, const QString& descricao, const QStringList& files, const QString& pastaPadrao,
    const QString& sufixo,
    const std::function<ResultadoArquivo(const QString& input, const QString& output,
                                         JobReport& report)>& perFile)
{
    JobReport report;
    report.outputFolder = pastaPadrao.trimmed();
    ui.setDescricao(descricao);
    ui.setGaugeMax(int(files.size()));
    ui.setGaugePos(0);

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
        if (!entradaSubstituida(a.output, files).isEmpty()) {
            a.estado = Estado::Recusado;
            a.parte.fail(files[i], motivoSaidaIgualEntrada(a.output));
            continue;
        }
        const QString chave = QFileInfo(a.output).absoluteFilePath();
        const auto g = grupoDe.constFind(chave);
        if (g == grupoDe.constEnd()) {
            grupoDe.insert(chave, int(grupos.size()));
            grupos.push_back({i});
        } else {
            grupos[size_t(*g)].push_back(i);
        }
    }

    // Position k once k files are done (the first file starts at 0); never past the last
    // file's index.
    int feitos = int(files.size()) -
                 int(std::accumulate(grupos.begin(), grupos.end(), size_t(0),
                                     [](size_t n, const auto& g) { return n + g.size(); }));
    int posicao = -1;
    const auto avancar = [&] {
        for (const int ate = qMin(feitos, int(files.size()) - 1); posicao < ate;)
            ui.setGaugePos(++posicao);
    };
    avancar();
    runSideBySide(
        int(grupos.size()),
        [&](int g) {
            QString escritoPor; // identity of the input that wrote this group's output
            for (int i : grupos[size_t(g)]) {
                if (ui.cancelado())
                    return;
                PorArquivo& a = arquivos[size_t(i)];
                a.estado = Estado::Feito;
                if (!escritoPor.isEmpty() && escritoPor != identidade(files[i])) {
                    a.parte.fail(files[i], QStringLiteral("outro arquivo da lista já gerou o "
                                                          "arquivo de destino ") +
                                               a.output);
                    continue;
                }
                a.resultado = perFile(files[i], a.output, a.parte);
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
        if (a.estado == Estado::Pendente ||
            (a.estado == Estado::Feito && a.resultado == ResultadoArquivo::Cancelado))
            pendentes << files[i];
        else if (a.estado == Estado::Feito && a.resultado == ResultadoArquivo::Escrito)
            report.wrote(a.output);
    }
    if (!pendentes.isEmpty()) {
        report.stop.kind = JobStop::Kind::Cancelled;
        report.stop.pending = pendentes;
    }
    return report;
}
