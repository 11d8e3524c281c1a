/*
 * Merges two or more PDF files, in list order, into one output. `validate` checks the output name,
 * each listed file, that the output is not one of the inputs, and the output folder's permission.
 * `JuntaPdfs` opens every input first and stops before Ghostscript if any of them fails. It then
 * writes the PDF/A definition when needed and maps each input's structure to the pages it will
 * occupy. Finally `gerarArquivoFinal` runs `vetorUnir` into a temporary file, checks it against
 * the summed page count and carries the structure into it.
 */
#include "core/jobs/untUnir.h"

#include "core/ghostscript/PdfA.h"
#include "core/jobs/GhostscriptJobSupport.h"
#include "core/jobs/JobSupport.h"
#include "core/jobs/KeptStructure.h"
#include "core/platform/AppPaths.h"

#include <QFileInfo>
#include <QTemporaryDir>

std::optional<Refusal> MergeRequest::validateFiles() const
{
    // Fewer than two files is refused, since a merge of one file would only be a copy.
    if (files.size() < 2)
        return Refusal{QStringLiteral("Aviso"),
                       QStringLiteral("Informe dois ou mais arquivos PDFs para serem unidos !")};
    return std::nullopt;
}

std::optional<Refusal> MergeRequest::validate() const
{
    // A name that is blank after trimming counts as no name.
    if (output.trimmed().isEmpty())
        return Refusal{QStringLiteral("Aviso"),
                       QStringLiteral("Informe o nome do arquivo PDF destino !")};
    if (auto r = checkListedPdfs(files, senhas, false))
        return r;
    // `entradaSubstituida` gives the input the output would overwrite, and a non-empty result is
    // refused.
    if (!entradaSubstituida(output, files).isEmpty())
        return Refusal{QStringLiteral("Aviso"),
                       QStringLiteral("O arquivo final não pode ser um dos arquivos a serem "
                                      "unidos !")};
    return recusaPastaSemPermissao(AppPaths::folderPart(output));
}

std::vector<std::string> vetorUnir(const QString& outPdf, const QStringList& files, bool pdfa,
                                   const QString& pdfaDefinition)
{
    // `-dAutoRotatePages=/None` stops Ghostscript from turning pages according to their text
    // direction, so each page keeps the orientation it had.
    std::vector<std::string> v{"gs",
                               "-dSAFER",
                               "-dBATCH",
                               "-dNOPAUSE",
                               "-q",
                               "-sDEVICE=pdfwrite",
                               "-dAutoRotatePages=/None"};
    for (auto& a : carryGhostscriptOptions(pdfa))
        v.push_back(a);
    if (pdfa)
        adicionarOpcoesPdfa(v);
    v.push_back(gsOutputFileArg(outPdf));
    if (pdfa && !pdfaDefinition.isEmpty())
        v.push_back(pdfaDefinition.toStdString());
    // Inputs are added last and in list order, and Ghostscript appends their pages in that same
    // order.
    for (const auto& f : files)
        v.push_back(f.toStdString());
    return v;
}

TUnir::TUnir(JobHost& host, MergeRequest request, QObject* hostContext)
    : Job(host, hostContext), request_(std::move(request))
{
}

JobReport TUnir::work(JobUi& ui)
{
    return JuntaPdfs(ui, request_.output, request_.files, request_.pdfa);
}

JobReport TUnir::JuntaPdfs(JobUi& ui, const QString& outPdf, const QStringList& files, bool pdfa)
{
    JobReport report;
    report.outputFolder = AppPaths::folderPart(outPdf);
    estagiosIniciais(ui, QStringLiteral("Unindo os arquivos informados."));

    // The same guard as `validate`, repeated in the work method and reported against the output.
    if (!entradaSubstituida(outPdf, files).isEmpty()) {
        report.failOutput(outPdf, motivoSaidaIgualEntrada(outPdf));
        return report;
    }
    // Each input is opened once: its lock state, its page count and, for one that does not
    // start as a PDF, the copy Ghostscript reads.
    LockedInputs abertos(request_.senhas);
    GhostscriptInputs gsInputs;
    QStringList gsFiles;
    QStringList lidos;
    std::vector<int> paginas;
    int expected = 0;
    // Every input is opened even after one fails, so the report lists all bad inputs at once.
    for (const auto& f : files) {
        lidos << abertos.readable(f);
        const GsInput in = gsInputs.open(lidos.back());
        if (!in.ok())
            report.fail(f, in.reason);
        gsFiles << in.gsFile;
        paginas.push_back(in.info.pages);
        // The expected count is the sum of the inputs' pages: inputs of 3 and 5 pages must give 8.
        expected += in.info.pages;
    }
    // The gauge is still moved to 100 so the interface shows the run finished.
    if (!report.failures.isEmpty()) {
        ui.setGaugePos(50);
        ui.repaintGauge();
        ui.setGaugePos(100);
        return report; // a merge with a bad input would silently lose its pages
    }
    QTemporaryDir defDir;
    const QString def = pdfa ? writePdfaDefinition(defDir.path()) : QString();
    if (pdfa && def.isEmpty()) {
        report.failOutput(outPdf,
                          QStringLiteral("não foi possível preparar a conversão para PDF/A"));
        return report;
    }
    // Each input's bookmarks under one bookmark with its name, its attachments, links and
    // fields, on the pages they became.
    std::vector<CarriedSource> sources = mergedSources(files, paginas);
    for (size_t i = 0; i < sources.size(); ++i)
        sources[i].path = lidos[qsizetype(i)];
    CarryResult carried;
    // `gerarArquivoFinal` runs the vector on a temporary path, checks the result against
    // `expected`, calls the carry callback on the temporary file, and records the output or the
    // failure in `report`.
    gerarArquivoFinal(
        ui, report, outPdf, expected,
        [&](const QString& temp) { return vetorUnir(temp, gsFiles, pdfa, def); }, files,
        [&](const QString& temp) { carried = carryStructure(sources, temp, pdfa); });
    // Only a written output can have structure that was not kept.
    if (report.written.contains(outPdf))
        anotarNaoMantido(report, outPdf, carried);
    return report;
}
