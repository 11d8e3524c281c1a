#include "core/jobs/untExportar.h"

#include "core/ghostscript/PdfA.h"
#include "core/jobs/DiskRoom.h"
#include "core/jobs/FailureReasons.h"
#include "core/jobs/GhostscriptJobSupport.h"
#include "core/jobs/JobSupport.h"
#include "core/jobs/OutputNames.h"
#include "core/pdf/PdfInspection.h"
#include "core/pdf/WrittenPdf.h"
#include "core/platform/AppPaths.h"
#include "core/platform/FileOps.h"
#include "core/platform/RunFolder.h"
#include "core/platform/SafeOutput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

const QString kNaoGravou = QStringLiteral("não foi possível gravar o arquivo de destino");

// Ghostscript closes the document at every page of a numbered output, so the output intent
// declared once before the first page would reach the first file only. This wraps our PDF/A
// definition into a procedure that every page runs as it begins.
QString writePdfaDefinitionPerPage(const QString& folder)
{
    const QString once = writePdfaDefinition(folder);
    if (once.isEmpty())
        return {};
    QFile in(once);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    const QByteArray body = in.readAll();
    in.close();
    const QByteArray text = "%!\n/ZolvaneOutputIntent {\n" + body +
                            "\n} bind def\n"
                            "<< /BeginPage { pop ZolvaneOutputIntent } bind >> setpagedevice\n";
    const QString path = QDir(folder).filePath(QStringLiteral("PDFA_def_paginas.ps"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(text) != text.size())
        return {};
    return path;
}

// Whether the file Ghostscript wrote for one page is usable.
bool paginaValida(const QString& arquivo, const TipoExportacao& tipo)
{
    const QFileInfo fi(arquivo);
    if (!fi.isFile())
        return false;
    if (qstrcmp(tipo.exportarpara, "PDF") == 0) {
        const PdfInfo info = inspectWrittenPdf(arquivo);
        return info.ok() && info.pages == 1;
    }
    if (qstrcmp(tipo.exportarpara, "TXT") == 0)
        return true; // a page without text gives an empty text file
    if (fi.size() <= 0)
        return false;
    // A picture cut short (a full disk) lacks its closing marker.
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(qMax<qint64>(0, fi.size() - 12)))
        return false;
    const QByteArray fim = f.readAll();
    if (qstrcmp(tipo.exportarpara, "JPG") == 0)
        return fim.endsWith("\xFF\xD9");
    if (qstrcmp(tipo.exportarpara, "PNG") == 0)
        return fim.mid(4, 4) == "IEND";
    return true;
}

// The least a page of this kind takes on the disk, for the check before the run: a TIFF is
// stored uncompressed (4 bytes a pixel), PNG and JPEG pages of a blank A5 page at 300 dpi take
// some 20 and 40 kB, a PDF page a quarter of its share of the input; text is not counted.
qint64 bytesMinimosPorPagina(const TipoExportacao& tipo, qint64 inputSize, int pages)
{
    constexpr qint64 a5Pixels = qint64(1748) * 2480;
    if (qstrcmp(tipo.exportarpara, "TIFF") == 0)
        return a5Pixels * 4;
    if (qstrcmp(tipo.exportarpara, "PNG") == 0)
        return 20 * 1024;
    if (qstrcmp(tipo.exportarpara, "JPG") == 0)
        return 40 * 1024;
    if (qstrcmp(tipo.exportarpara, "PDF") == 0 && pages > 0)
        return inputSize / pages / 4;
    return 0;
}

// Whether the pages still to come, at the size the finished ones have on average, no longer
// fit the free space. `written` pages have files; the last of them may still be growing.
bool faltaraEspaco(const QString& base, const TipoExportacao& tipo, int written, int pages,
                   const QString& folder)
{
    const int prontas = written - 1;
    qint64 total = 0;
    for (int p = 1; p <= prontas; ++p)
        total += QFileInfo(arquivoExportado(base, tipo, p)).size();
    return restanteNaoCabe(folder, total, prontas, pages - prontas);
}

// Sets `stop` when `cancel` is set, for as long as it lives (a run takes one flag only). The
// constructor returns once the thread runs its loop, which allocates nothing: Ghostscript's
// child is forked next, and a thread still starting up may hold the allocator's lock.
class CancelWatch
{
public:
    CancelWatch(const std::atomic<bool>& cancel, std::atomic<bool>& stop)
        : thread_([this, &cancel, &stop](std::stop_token token) {
              running_ = true;
              while (!token.stop_requested()) {
                  if (cancel.load())
                      stop = true;
                  std::this_thread::sleep_for(std::chrono::milliseconds(50));
              }
          })
    {
        while (!running_.load())
            std::this_thread::yield();
    }

private:
    std::atomic<bool> running_{false};
    std::jthread thread_;
};

// Ghostscript's text device ends its lines with CR LF; text files here end them with LF.
bool linhasComLf(const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QByteArray texto = f.readAll();
    f.close();
    if (!texto.contains('\r'))
        return true;
    texto.replace("\r\n", "\n");
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(texto) == texto.size() &&
           f.flush();
}

} // namespace

const std::vector<TipoExportacao>& tiposExportacao()
{
    static const std::vector<TipoExportacao> tipos{
        {"PDF", "-sDEVICE=pdfwrite", {}, "%05d.pdf"},
        {"JPG", "-sDEVICE=jpeg", {"-r300"}, "%05d.jpg"},
        {"PNG", "-sDEVICE=pngalpha", {"-r300"}, "%05d.png"},
        {"TIFF", "-sDEVICE=tiff32nc", {"-r300"}, "%05d.tif"},
        {"TXT", "-sDEVICE=txtwrite", {}, "%05d.txt"},
    };
    return tipos;
}

const TipoExportacao* tipoExportacao(const QString& exportarpara)
{
    for (const auto& t : tiposExportacao())
        if (exportarpara == QLatin1String(t.exportarpara))
            return &t;
    return nullptr;
}

QString baseExportar(const QString& outDrct, const QString& inputFile)
{
    return outDrct + AppPaths::baseName(inputFile) + QStringLiteral("-Pagina");
}

QString arquivoExportado(const QString& base, const TipoExportacao& tipo, int pagina)
{
    const QString extensao = QString::fromLatin1(tipo.terminacao).mid(4); // after "%05d"
    return base + QString::number(pagina).rightJustified(5, QLatin1Char('0')) + extensao;
}

QStringList ExportRequest::paginasExistentes(int n) const
{
    const TipoExportacao* tipo = tipoExportacao(exportarpara);
    if (!tipo)
        return {};
    const QString base = baseExportar(AppPaths::withTrailingSeparator(outDrct), inputFile);
    const int paginas = inspectPdf(inputFile).pages;
    if (paginas <= 0) {
        const QString extensao = QString::fromLatin1(tipo->terminacao).mid(4);
        return existentesNaPasta(
            AppPaths::withTrailingSeparator(outDrct),
            QRegularExpression(QLatin1Char('^') +
                               QRegularExpression::escape(QFileInfo(base).fileName()) +
                               QStringLiteral("[0-9]{5,}") + padraoNumero(n) +
                               QRegularExpression::escape(extensao) + QLatin1Char('$')));
    }
    QStringList nomes;
    for (int p = 1; p <= paginas; ++p)
        nomes << nomeNumerado(arquivoExportado(base, *tipo, p), n);
    return existentes(nomes);
}

std::vector<std::string> vetorExportar(const QString& base, const QString& inputFile,
                                       const QString& exportarpara, bool pdfa,
                                       const QString& pdfaDefinition)
{
    const TipoExportacao* tipo = tipoExportacao(exportarpara);
    if (!tipo)
        return {};
    const bool comPdfa = pdfa && exportarpara == QLatin1String("PDF");
    std::vector<std::string> v{"gs", "-dSAFER", "-dNOPAUSE", "-dQUIET", tipo->dispositivo};
    for (const char* e : tipo->extras)
        v.push_back(e);
    if (comPdfa)
        adicionarOpcoesPdfa(v);
    v.push_back("-dBATCH");
    v.push_back("-dFirstPage=1");
    v.push_back(gsOutputFilePatternArg(base, QString::fromLatin1(tipo->terminacao)));
    if (comPdfa && !pdfaDefinition.isEmpty())
        v.push_back(pdfaDefinition.toStdString());
    v.push_back(inputFile.toStdString());
    return v;
}

std::optional<Refusal> ExportRequest::validate(CampoExportar* foco) const
{
    if (inputFile.trimmed().isEmpty()) {
        if (foco)
            *foco = CampoExportar::Arquivo;
        return Refusal{QStringLiteral("Aviso"), QStringLiteral("Informe o arquivo PDF !")};
    }
    if (outDrct.trimmed().isEmpty()) {
        if (foco)
            *foco = CampoExportar::Diretorio;
        return Refusal{QStringLiteral("Aviso"),
                       QStringLiteral("Informe o diretório (pasta) para os arquivos a serem "
                                      "exportados !")};
    }
    if (auto r = recusaPastaSemPermissao(outDrct)) {
        if (foco)
            *foco = CampoExportar::Diretorio;
        return r;
    }
    return std::nullopt;
}

TExportar::TExportar(JobHost& host, ExportRequest request, QObject* hostContext)
    : Job(host, hostContext), request_(std::move(request))
{
}

JobReport TExportar::work(JobUi& ui)
{
    return ExportarPdf(ui, request_.outDrct, request_.inputFile, request_.exportarpara,
                       request_.pdfa);
}

JobReport TExportar::ExportarPdf(JobUi& ui, const QString& outDrct, const QString& inputFile,
                                 const QString& exportarpara, bool pdfa)
{
    // A folder typed without its separator still gets the pages inside it.
    const QString pasta = AppPaths::withTrailingSeparator(outDrct);
    const QString entrada = QFileInfo(inputFile).absoluteFilePath();
    const QString base = baseExportar(pasta, inputFile);
    JobReport report;
    report.outputFolder = AppPaths::folderPart(pasta);

    ui.setDescricao(QStringLiteral("Exportando o arquivo."));
    ui.setGaugeMax(100);
    ui.setGaugePos(10);

    // The input is opened once: its state, its pages and, when it does not start as a PDF,
    // the copy Ghostscript reads.
    const TipoExportacao* tipo = tipoExportacao(exportarpara);
    LockedInputs abertos(request_.senhas);
    GhostscriptInputs gsInputs;
    const GsInput in = tipo ? gsInputs.open(abertos.readable(entrada)) : GsInput{};
    const PdfInfo& info = in.info;
    if (!in.ok() || !tipo) {
        report.fail(inputFile,
                    tipo ? in.reason : QStringLiteral("tipo de exportação desconhecido"));
        ui.setGaugePos(100);
        return report;
    }
    if (!QFileInfo(pasta).isDir()) {
        report.fail(pasta, kNaoGravou);
        ui.setGaugePos(100);
        return report;
    }
    // The page files are named after the input: the longest name must fit its folder.
    const auto final = [&](int p) {
        return nomeNumerado(arquivoExportado(base, *tipo, p), request_.numeroConjunto);
    };
    if (nameTooLong(final(info.pages))) {
        report.fail(inputFile, motivoNomeLongo());
        ui.setGaugePos(100);
        return report;
    }
    // Pages are written into a hidden folder beside their final place and moved in once all of
    // them are there; the folder goes away with everything left in it.
    const StagedFolder staging(pasta + QStringLiteral(".zolvane-exportar-"));
    QTemporaryDir defDir;
    if (!staging.isValid()) {
        report.fail(pasta, kNaoGravou);
        ui.setGaugePos(100);
        return report;
    }
    const bool comPdfa = pdfa && exportarpara == QLatin1String("PDF");
    const QString def = comPdfa ? writePdfaDefinitionPerPage(defDir.path()) : QString();
    if (comPdfa && def.isEmpty()) {
        report.fail(inputFile, QStringLiteral("não foi possível preparar a conversão para PDF/A"));
        return report;
    }
    const QString baseTemp =
        baseExportar(AppPaths::withTrailingSeparator(staging.path()), inputFile);
    const auto vetor = vetorExportar(baseTemp, in.gsFile, exportarpara, pdfa, def);
    ui.setGaugePos(30);
    ui.setGaugePos(50);
    ui.setGaugePos(70);
    if (ui.cancelado()) {
        pararCancelado(report, {inputFile});
        return report;
    }
    // Before the first page: a folder that cannot hold the least the pages will take.
    const qint64 minimoPorPagina =
        bytesMinimosPorPagina(*tipo, QFileInfo(in.gsFile).size(), info.pages);
    if (semEspacoPara(staging.path(), minimoPorPagina * info.pages)) {
        report.fail(inputFile, motivoSemEspaco());
        ui.setGaugePos(100);
        return report;
    }
    // The run stops when the user cancels, or as soon as the pages written so far show that
    // the rest will not fit (a full disk is not left to fail page after page).
    std::atomic<bool> parar{false};
    bool semEspaco = false;
    const CancelWatch vigia(ui.cancelFlag(), parar);
    // The gauge follows the pages as Ghostscript writes their files.
    GhostscriptRunOptions opcoes;
    int posicao = 70;
    opcoes.afterInstance = [&] { ui.setGaugePos(posicao = 80); };
    opcoes.cancel = &parar;
    opcoes.pagesWritten = [&](int paginas) {
        // Only forward: the same count can come twice, and the gauge never goes back.
        const int p = posicaoNoTrecho(80, 89, paginas, info.pages);
        if (p > posicao)
            ui.setGaugePos(posicao = p);
        if (!semEspaco && faltaraEspaco(baseTemp, *tipo, paginas, info.pages, staging.path())) {
            semEspaco = true;
            parar = true;
        }
    };
    const GhostscriptResult result = runGhostscript(vetor, opcoes);
    if (result.cancelled && !semEspaco) {
        pararCancelado(report, {inputFile}); // the pages written go with the staging folder
        return report;
    }
    ui.setGaugePos(90);

    const int escritos = int(QDir(staging.path()).entryList(QDir::Files | QDir::Hidden).size());
    bool completo = !semEspaco && result.ok() && escritos == info.pages;
    for (int p = 1; completo && p <= info.pages; ++p)
        completo = paginaValida(arquivoExportado(baseTemp, *tipo, p), *tipo);
    if (!completo && (semEspaco || noSpaceLeft(staging.path()))) {
        // The pages finished before the disk filled are moved into place and listed, up to
        // the first that would replace a file (a failed run replaces nothing).
        int prontas = 0;
        while (prontas < info.pages &&
               paginaValida(arquivoExportado(baseTemp, *tipo, prontas + 1), *tipo) &&
               (qstrcmp(tipo->exportarpara, "TXT") != 0 ||
                linhasComLf(arquivoExportado(baseTemp, *tipo, prontas + 1))) &&
               !QFileInfo::exists(final(prontas + 1)) &&
               syncFile(arquivoExportado(baseTemp, *tipo, prontas + 1)) == 0 &&
               replaceFile(arquivoExportado(baseTemp, *tipo, prontas + 1), final(prontas + 1)))
            report.wrote(final(++prontas));
        report.fail(
            inputFile,
            motivoSemEspaco() +
                QStringLiteral(" (gravadas %1 de %2 páginas)").arg(prontas).arg(info.pages));
        ui.setGaugePos(100);
        return report;
    }
    if (!completo) {
        QString motivo = motivoGhostscript(result);
        if (motivo.isEmpty())
            motivo = escritos == 0 ? QStringLiteral("nenhuma página foi gerada")
                                   : QStringLiteral("foram geradas %1 de %2 páginas")
                                         .arg(escritos)
                                         .arg(info.pages);
        report.fail(inputFile, motivo);
        ui.setGaugePos(100);
        return report;
    }
    const bool texto = qstrcmp(tipo->exportarpara, "TXT") == 0;
    for (int p = 1; texto && p <= info.pages; ++p) {
        if (!linhasComLf(arquivoExportado(baseTemp, *tipo, p))) {
            report.fail(inputFile, noSpaceLeft(staging.path()) ? motivoSemEspaco() : kNaoGravou);
            ui.setGaugePos(100);
            return report;
        }
    }
    // Every page must be on the disk before the first one replaces anything; none may be the
    // input itself.
    for (int p = 1; p <= info.pages; ++p) {
        if (sameFile(final(p), entrada)) {
            report.fail(inputFile, motivoSaidaIgualEntrada(final(p)));
            ui.setGaugePos(100);
            return report;
        }
        if (const int err = syncFile(arquivoExportado(baseTemp, *tipo, p)); err != 0) {
            report.fail(inputFile, motivoFalhaGravacao(arquivoExportado(baseTemp, *tipo, p), err));
            ui.setGaugePos(100);
            return report;
        }
    }
    for (int p = 1; p <= info.pages; ++p) {
        if (!replaceFile(arquivoExportado(baseTemp, *tipo, p), final(p)))
            report.failOutput(final(p), kNaoGravou);
        else
            report.wrote(final(p));
    }
    ui.setGaugePos(100);
    return report;
}
