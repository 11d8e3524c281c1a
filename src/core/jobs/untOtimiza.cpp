#include "core/jobs/untOtimiza.h"

#include "core/jobs/GsJobSupport.h"
#include "core/jobs/OutputRules.h"
#include "core/ghostscript/PdfA.h"
#include "core/pdf/PdfInspection.h"
#include "core/platform/AppPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

std::optional<std::string> argumentoReducao(bool pdfatamanho, int nivelreducao)
{
    if (!pdfatamanho)
        return std::string("-dPDFSETTINGS=/default");
    static const char* const niveis[] = {
        "-dPDFSETTINGS=/screen",  // 0 "Alto": the strongest reduction
        "-dPDFSETTINGS=/ebook",   // 1 "Médio"
        "-dPDFSETTINGS=/printer", // 2 "Baixo": the weakest
    };
    if (nivelreducao < 0 || nivelreducao >= int(std::size(niveis)))
        return std::nullopt;
    return std::string(niveis[nivelreducao]);
}

QStringList itensNivelReducao()
{
    return {QStringLiteral("Alto"), QStringLiteral("Médio"), QStringLiteral("Baixo")};
}

int indiceNivelReducao(const QString& nome)
{
    const auto semAcento = [](const QString& s) {
        QString out;
        for (const QChar c : s.normalized(QString::NormalizationForm_D))
            if (c.category() != QChar::Mark_NonSpacing)
                out += c.toLower();
        return out;
    };
    const QStringList itens = itensNivelReducao();
    for (int i = 0; i < itens.size(); ++i)
        if (semAcento(itens[i]) == semAcento(nome))
            return i;
    return -1;
}

QString nomeArquivoSaida(const QString& input, const QString& pastaPadrao, const QString& sufixo)
{
    const QString pasta = pastaPadrao.trimmed();
    if (pasta.isEmpty())
        return AppPaths::folderPart(input) + AppPaths::baseName(input) + sufixo;
    return AppPaths::withTrailingSeparator(pasta) + AppPaths::baseName(input) + sufixo;
}

std::optional<Refusal> validarOtimizar(const QStringList& files)
{
    if (files.isEmpty())
        return Refusal{QStringLiteral("Aviso"),
                       QStringLiteral("Informe um ou mais arquivos PDFs para serem convertidos !")};
    return checkListedPdfs(files);
}

std::vector<std::string> vetorOtimiza(const QString& outPdf, const QString& input, bool pdfatamanho,
                                      bool pdfa, int nivelreducao, const QString& pdfaDefinition)
{
    std::vector<std::string> v{"gs",        "-dSAFER",           "-dBATCH",
                               "-dNOPAUSE", "-sDEVICE=pdfwrite", "-dQUIET"};
    if (auto reducao = argumentoReducao(pdfatamanho, nivelreducao))
        v.push_back(*reducao);
    if (pdfa) {
        v.push_back("-dPDFA=2");
        v.push_back("-dPDFACompatibilityPolicy=1");
        for (auto& a : pdfaOptionArgs())
            v.push_back(a);
    }
    v.push_back(gsOutputFileArg(outPdf));
    if (pdfa && !pdfaDefinition.isEmpty())
        v.push_back(pdfaDefinition.toStdString());
    v.push_back(input.toStdString());
    return v;
}

QString linhaLocalOtimiza(const QString& caminhoarquivos)
{
    const QString pasta = caminhoarquivos.trimmed();
    if (pasta.isEmpty())
        return QStringLiteral("O(s) Arquivo(s) otimizado(s) foram gerados no diretório (pasta) "
                              "original dos arquivos com sufixo -Otimizado.");
    return QStringLiteral("O(s) Arquivo(s) otimizado(s) foram gerados no diretório (pasta) ") +
           pasta + QStringLiteral(" com sufixo -Otimizado.");
}

QString notaJaCompacto(const QString& input, const QString& output)
{
    return QStringLiteral("O arquivo:") + input +
           QStringLiteral(" já estava compacto; o arquivo ") + output +
           QStringLiteral(" é uma cópia dele, sem alterações.");
}

QString notaMaiorQueOriginal(const QString& output)
{
    return QStringLiteral("O arquivo:") + output +
           QStringLiteral(" ficou maior que o original (a conversão para PDF/A acrescenta "
                          "dados ao arquivo).");
}

static QString identidade(const QString& path)
{
    const QFileInfo fi(path);
    const QString canonical = fi.canonicalFilePath();
    return canonical.isEmpty() ? fi.absoluteFilePath() : canonical;
}

JobReport processarPorArquivo(JobUi& ui, const QString& descricao, const QStringList& files,
                              const QString& pastaPadrao, const QString& sufixo,
                              const std::function<bool(const QString& input, const QString& output,
                                                       JobReport& report)>& perFile)
{
    JobReport report;
    ui.setDescricao(descricao);
    ui.setGaugeMax(int(files.size()));
    ui.setGaugePos(0);
    // Output written in this run -> the input it came from: two different inputs with the same
    // name sent to one default folder must not silently replace each other's output.
    QHash<QString, QString> escritos;
    for (int i = 0; i < files.size(); ++i) {
        ui.setGaugePos(i);
        const QString& input = files[i];
        const QString output = nomeArquivoSaida(input, pastaPadrao, sufixo);
        if (!entradaSubstituida(output, files).isEmpty()) {
            report.fail(input, motivoSaidaIgualEntrada(output));
            continue;
        }
        const QString chave = QFileInfo(output).absoluteFilePath();
        const auto anterior = escritos.constFind(chave);
        if (anterior != escritos.constEnd() && *anterior != identidade(input)) {
            report.fail(input, QStringLiteral("outro arquivo da lista já gerou o arquivo de "
                                              "destino ") +
                                   output);
            continue;
        }
        if (perFile(input, output, report)) {
            ++report.outputsWritten;
            escritos.insert(chave, identidade(input));
        }
    }
    return report;
}

TOtimiza::TOtimiza(JobHost& host, ParametrosOtimiza params, QObject* hostContext)
    : Job(host, hostContext), params_(std::move(params)),
      pastaPadrao_(params_.caminhoarquivos.trimmed())
{
}

JobReport TOtimiza::work(JobUi& ui)
{
    return OtimizaPdfs(ui, params_.files, params_.pdfatamanho, params_.pdfa, params_.nivelreducao);
}

JobReport TOtimiza::OtimizaPdfs(JobUi& ui, const QStringList& files, bool pdfatamanho, bool pdfa,
                                int nivelreducao)
{
    QTemporaryDir defDir;
    const QString def = pdfa ? writePdfaDefinition(defDir.path()) : QString();
    JobReport report = processarPorArquivo(
        ui, QStringLiteral("Otimizando os arquivos informados."), files, pastaPadrao_,
        QStringLiteral("-Otimizado.pdf"),
        [&](const QString& input, const QString& output, JobReport& rep) {
            // A locked input never reaches Ghostscript; a damaged one would give a blank page.
            const PdfInfo info = inspectPdf(input);
            if (!info.ok()) {
                rep.fail(input, pdfStateReason(info.state));
                return false;
            }
            if (pdfa && def.isEmpty()) {
                rep.fail(input, QStringLiteral("não foi possível preparar a conversão para PDF/A"));
                return false;
            }
            GhostscriptInputs gsInputs;
            QString reason;
            const QString gsInput = gsInputs.forInput(input, reason);
            if (gsInput.isEmpty()) {
                rep.fail(input, reason);
                return false;
            }
            const GsOutcome out = runGhostscriptToPdf(
                [&](const QString& temp) {
                    return vetorOtimiza(temp, gsInput, pdfatamanho, pdfa, nivelreducao, def);
                },
                output, info.pages);
            if (!out.ok) {
                rep.fail(input, out.reason);
                return false;
            }
            if (QFileInfo(output).size() < QFileInfo(input).size())
                return true;
            // Rewriting made the file no smaller: without PDF/A the input's own bytes are the
            // better output; with PDF/A the conversion was asked for, so it stays, and says so.
            if (pdfa) {
                rep.notes << notaMaiorQueOriginal(output);
                return true;
            }
            if (const QString motivo = copiarParaSaida(input, output); !motivo.isEmpty()) {
                QFile::remove(output);
                rep.fail(input, motivo);
                return false;
            }
            rep.notes << notaJaCompacto(input, output);
            return true;
        });
    report.locationLines << linhaLocalOtimiza(pastaPadrao_);
    report.folderToOpen = pastaPadrao_;
    return report;
}
