/*
 * Optimises a list of PDF files one at a time. `validate` checks the list, each file's lock state
 * and the output folders. `OtimizaPdfs` hands each input to `processarPorArquivo` through one
 * per-file lambda: it opens the input, has Ghostscript rewrite it (with the vector from
 * `vetorOtimiza`) into a temporary file, carries the input's structure into that file, and then
 * decides whether the rewrite or a byte copy of the input becomes the output. The PDF/A definition
 * file is written once per run and shared by every file.
 */
#include "core/jobs/untOtimiza.h"

#include "core/ghostscript/PdfA.h"
#include "core/jobs/GhostscriptJobSupport.h"
#include "core/jobs/JobSupport.h"
#include "core/jobs/KeptStructure.h"
#include "core/pdf/WrittenPdf.h"
#include "core/platform/AppPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

std::optional<Refusal> OptimizeRequest::validate() const
{
    // An empty list is refused before any file is opened or tested.
    if (files.isEmpty())
        return Refusal{QStringLiteral("Aviso"),
                       QStringLiteral("Informe um ou mais arquivos PDFs para serem convertidos !")};
    if (auto r = checkListedPdfs(files, senhas))
        return r;
    // The output folders come from each file and the default folder, so a file written beside its
    // input needs write permission on that input's own folder.
    return recusaPastasSemPermissao(pastasDeSaidaPorArquivo(files, caminhoarquivos));
}

std::vector<std::string> vetorOtimiza(const QString& outPdf, const QString& input, bool pdfatamanho,
                                      bool pdfa, int nivelreducao, const QString& pdfaDefinition)
{
    // The order matters. Device and options come before `-sOutputFile`. The PDF/A definition file
    // sits between the output and the input, so Ghostscript reads it before the document.
    std::vector<std::string> v{"gs",        "-dSAFER",           "-dBATCH",
                               "-dNOPAUSE", "-sDEVICE=pdfwrite", "-dQUIET"};
    // Nothing is added when `argumentoReducao` yields no setting, and Ghostscript then keeps its
    // own defaults.
    if (auto reducao = argumentoReducao(pdfatamanho, nivelreducao))
        v.push_back(*reducao);
    // Which options apply depends on `pdfa`, because the annotations and fields are carried over
    // separately after the run.
    for (auto& a : carryGhostscriptOptions(pdfa))
        v.push_back(a);
    if (pdfa)
        adicionarOpcoesPdfa(v);
    v.push_back(gsOutputFileArg(outPdf));
    // An empty definition is skipped here; `OtimizaPdfs` already fails any file that asks for
    // PDF/A without one.
    if (pdfa && !pdfaDefinition.isEmpty())
        v.push_back(pdfaDefinition.toStdString());
    v.push_back(input.toStdString());
    return v;
}

// `pastaPadrao_` is read from `request_` after the move, which works because `request_` is
// declared before `pastaPadrao_` and is therefore initialised first.
TOtimiza::TOtimiza(JobHost& host, OptimizeRequest request, QObject* hostContext)
    : Job(host, hostContext), request_(std::move(request)),
      pastaPadrao_(request_.caminhoarquivos.trimmed())
{
}

JobReport TOtimiza::work(JobUi& ui)
{
    return OtimizaPdfs(ui, request_.files, request_.pdfatamanho, request_.pdfa,
                       request_.nivelreducao);
}

JobReport TOtimiza::OtimizaPdfs(JobUi& ui, const QStringList& files, bool pdfatamanho, bool pdfa,
                                int nivelreducao)
{
    // The folder, and the definition file inside it, are removed only when `OtimizaPdfs` returns,
    // after every file has used `def`.
    QTemporaryDir defDir;
    // This is written once for the whole run. If the write fails, `def` is empty and each file
    // then fails at the check further down.
    const QString def = pdfa ? writePdfaDefinition(defDir.path()) : QString();
    const auto umArquivo = [&](const QString& input, const QString& output, JobReport& rep) {
        // A locked input never reaches Ghostscript; a damaged one would give a blank page.
        LockedInputs abertos(request_.senhas);
        // `lido` is the path actually read, both by Ghostscript and by the structure carry.
        const QString lido = abertos.readable(input);
        GhostscriptInputs gsInputs;
        // Opening gives the state, the page count `in.info.pages` and `in.gsFile`, the file
        // Ghostscript is given.
        const GsInput in = gsInputs.open(lido);
        if (!in.ok()) {
            rep.fail(input, in.reason);
            return ResultadoArquivo::Falhou;
        }
        // This is checked after the input, so a bad input reports its own reason rather than the
        // PDF/A one.
        if (pdfa && def.isEmpty()) {
            rep.fail(input, QStringLiteral("não foi possível preparar a conversão para PDF/A"));
            return ResultadoArquivo::Falhou;
        }
        GhostscriptRunOptions options;
        options.cancel = &ui.cancelFlag();
        // The range is inclusive and zero-based: a 12-page input gives pages 0 to 11.
        const std::vector<CarriedSource> sources{pageRangeSource(lido, 0, in.info.pages - 1)};
        CarryResult carried;
        // The first callback builds the vector for the temporary path. The page count is what the
        // written file must have. The last callback carries bookmarks, fields and links into the
        // temporary file and records what could not be kept.
        const GsOutcome out = runGhostscriptToPdf(
            [&](const QString& temp) {
                return vetorOtimiza(temp, in.gsFile, pdfatamanho, pdfa, nivelreducao, def);
            },
            output, in.info.pages, options,
            [&](const QString& temp) { carried = carryStructure(sources, temp, pdfa); });
        // A cancelled file is neither a failure nor a written output.
        if (out.cancelled)
            return ResultadoArquivo::Cancelado;
        if (!out.ok) {
            rep.fail(input, out.reason);
            return ResultadoArquivo::Falhou;
        }
        const auto escrito = [&] {
            anotarNaoMantido(rep, output, carried);
            return ResultadoArquivo::Escrito;
        };
        // Only a strictly smaller output is kept as it is. For example, an 800 KB input with a 650
        // KB rewrite keeps the rewrite, while an equal size goes on to the checks below.
        if (QFileInfo(output).size() < QFileInfo(lido).size())
            return escrito();
        // Rewriting made the file no smaller: without PDF/A the input's own bytes are the
        // better output; with PDF/A the conversion was asked for, so it stays, and says so.
        if (pdfa) {
            rep.note(JobNote::Kind::Grew, input, output);
            return escrito();
        }
        // Active content the rewrite left out would come back with the input's bytes.
        if (!carried.activeContent.isEmpty())
            return escrito();
        // An input that needed repair, or whose page tree tells readers another number of
        // pages, is not handed on as it is: the rewrite is the sound file.
        if (const PdfInfo original = inspectPristinePdf(lido);
            !original.ok() || original.pages != in.info.pages)
            return escrito();
        // The input's bytes overwrite the rewrite. If the copy fails, the output is removed, so no
        // half-copied file or rewrite is left under the output name.
        if (const QString motivo = copiarParaSaida(lido, output); !motivo.isEmpty()) {
            QFile::remove(output);
            rep.fail(input, motivo);
            return ResultadoArquivo::Falhou;
        }
        rep.note(JobNote::Kind::PlainCopy, input, output);
        return ResultadoArquivo::Escrito;
    };
    // Each output is named input base + "-Otimizado.pdf", placed in the default folder (or beside
    // the input when it is empty). `quandoExiste` decides between replacing and numbering.
    return processarPorArquivo(
        ui, QStringLiteral("Otimizando os arquivos informados."), files, pastaPadrao_,
        QStringLiteral("-Otimizado.pdf"),
        [&](const QString& input, const QString& output, JobReport& rep) {
            // Sizes are recorded only for written files, and from the listed input rather than
            // from the readable copy.
            const ResultadoArquivo r = umArquivo(input, output, rep);
            if (r == ResultadoArquivo::Escrito)
                rep.sizes.append(
                    {input, output, QFileInfo(input).size(), QFileInfo(output).size()});
            return r;
        },
        request_.quandoExiste);
}
