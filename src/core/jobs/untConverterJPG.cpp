/*
 * Turns a list of JPEG images into one PDF. The request checks refuse an empty list or a blank
 * output name. The job copies each image into the work folder under a numbered plain name, reads
 * each copy's header and builds one drawing piece per usable image. The pieces are packed into
 * "-c" elements under Ghostscript's length limit and passed, with fixed arguments, to a single
 * Ghostscript run. Any failing image stops the run before Ghostscript, and cleanup empties the
 * work folder.
 */
#include "core/jobs/untConverterJPG.h"

#include "core/jobs/GhostscriptJobSupport.h"
#include "core/jobs/ImagePage.h"
#include "core/jobs/JobSupport.h"
#include "core/platform/AppPaths.h"
#include "core/platform/FileOps.h"
#include "core/platform/RunFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

std::optional<Refusal> ImagesRequest::validateFiles() const
{
    if (files.isEmpty())
        return Refusal{QStringLiteral("Aviso"),
                       QStringLiteral("Informe um ou mais arquivos JPG para serem unidos em um "
                                      "arquivo PDF!")};
    return std::nullopt;
}

std::optional<Refusal> ImagesRequest::validate() const
{
    if (output.trimmed().isEmpty())
        return Refusal{QStringLiteral("Aviso"),
                       QStringLiteral("Informe o nome do arquivo PDF destino !")};
    // A non-blank name goes on to the permission check of its folder part, whose refusal, if any,
    // is returned as it is.
    return recusaPastaSemPermissao(AppPaths::folderPart(output));
}

QString caminhoCopiaJPG(const QString& pastaTrabalho, int indice)
{
    return AppPaths::withTrailingSeparator(pastaTrabalho) + QStringLiteral("ArqIMG-") +
           QString::number(indice) + QStringLiteral(".jpeg");
}

QString caminhoPostScript(const QString& path)
{
    QString ps = QDir::fromNativeSeparators(path);
    // Backslashes are doubled before the parentheses are escaped, since the other order would
    // double the backslashes just added; for example "x\(y" becomes "x\\\(y".
    ps.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    ps.replace(QLatin1Char('('), QLatin1String("\\("));
    ps.replace(QLatin1Char(')'), QLatin1String("\\)"));
    return ps;
}

QString pedacoComandoJPG(const QString& copia, const JpegHeader& imagem)
{
    return desenhoPaginaImagem(paginaParaImagem(imagem.largura, imagem.altura, imagem.orientacao),
                               imagem.largura, imagem.altura, caminhoPostScript(copia));
}

QStringList elementosComandoJPG(const QStringList& pedacos)
{
    QStringList elementos;
    QString atual;
    qsizetype bytes = 0;
    for (const auto& pedaco : pedacos) {
        const qsizetype n = pedaco.toUtf8().size();
        // A piece is never split: a new element starts only when the current one holds something
        // and the piece's UTF-8 bytes would pass the limit. Pieces of 1500 and 700 bytes give two
        // elements, pieces of 1000 and 1000 give one, and a lone piece over 2048 bytes still forms
        // its own element.
        if (!atual.isEmpty() && bytes + n > kLimiteElementoComando) {
            elementos << atual;
            atual.clear();
            bytes = 0;
        }
        atual += pedaco;
        bytes += n;
    }
    if (!atual.isEmpty())
        elementos << atual;
    return elementos;
}

std::vector<std::string> vetorJPG(const QString& outPdf, const QString& pastaTrabalho,
                                  const QStringList& comando)
{
    // Under -dSAFER only the work folder, given with its trailing "/", is opened for reading,
    // which is where every copy lies; "-f" then ends the "-c" text.
    std::vector<std::string> v{
        "gs",
        "-sDEVICE=pdfwrite",
        "-dBATCH",
        "-dNOPAUSE",
        "-dSAFER",
        "--permit-file-read=" +
            AppPaths::withTrailingSeparator(QDir::fromNativeSeparators(pastaTrabalho))
                .toStdString(),
        "-sPAPERSIZE=a4",
        gsOutputFileArg(outPdf),
        "viewjpeg.ps",
        "-c"};
    for (const auto& elemento : comando)
        v.push_back(elemento.toStdString());
    v.push_back("-f");
    return v;
}

QString motivoJPEGInvalido(const QString& path)
{
    return lerCabecalhoJPEG(path).motivo;
}

TconverterJPG::TconverterJPG(JobHost& host, ImagesRequest request, QObject* hostContext)
    : Job(host, hostContext), request_(std::move(request))
{
    // An empty folder falls back to the run folder, then is made absolute and cleaned, so the
    // copies' paths and Ghostscript's read permission name the same folder.
    if (request_.pastaTrabalho.isEmpty())
        request_.pastaTrabalho = RunFolder::privateFolder();
    request_.pastaTrabalho = QDir::cleanPath(QFileInfo(request_.pastaTrabalho).absoluteFilePath());
}

JobReport TconverterJPG::work(JobUi& ui)
{
    return JuntaJPGs(ui, request_.output, request_.files, request_.paginasseparadas);
}

void TconverterJPG::cleanup()
{
    ApagaArquivos(AppPaths::withTrailingSeparator(request_.pastaTrabalho));
}

JobReport TconverterJPG::JuntaJPGs(JobUi& ui, const QString& outPdf, const QStringList& files,
                                   bool paginasseparadas)
{
    Q_UNUSED(paginasseparadas); // either value puts every image on a page of its own
    JobReport report;
    report.outputFolder = AppPaths::folderPart(outPdf);
    estagiosIniciais(ui, QStringLiteral("convertendo os arquivos informados."));

    const QString pasta = request_.pastaTrabalho;
    // Every early return goes through here: the gauge is run to its end and no output is written.
    const auto semSaida = [&] {
        ui.setGaugePos(50);
        ui.repaintGauge();
        ui.setGaugePos(100);
        return report;
    };
    // One output for all the images: a cancelled run writes nothing and leaves every image
    // not processed.
    const auto cancelado = [&] {
        pararCancelado(report, files);
        return semSaida();
    };
    if (!QDir().mkpath(pasta)) {
        report.failOutput(outPdf,
                          QStringLiteral("não foi possível criar a pasta de trabalho ") + pasta);
        return semSaida();
    }
    // An output that would replace one of the inputs is refused before anything is copied.
    if (!entradaSubstituida(outPdf, files).isEmpty()) {
        report.failOutput(outPdf, motivoSaidaIgualEntrada(outPdf));
        return semSaida();
    }
    QStringList pedacos;
    for (int i = 0; i < files.size(); ++i) {
        if (ui.cancelado())
            return cancelado();
        const QString copia = caminhoCopiaJPG(pasta, i);
        // A leftover copy at this index is removed first: QFile::copy does not overwrite, so an
        // old image would otherwise block the copy.
        QFile::remove(copia);
        if (!QFileInfo(files[i]).isFile()) {
            report.fail(files[i], QStringLiteral("arquivo não encontrado"));
            continue;
        }
        // Opening the file first separates an unreadable input from a copy that fails for another
        // reason.
        if (QFile origem(files[i]); !origem.open(QIODevice::ReadOnly)) {
            report.fail(files[i], QStringLiteral("arquivo danificado ou ilegível"));
            continue;
        }
        if (!QFile::copy(files[i], copia)) {
            report.fail(files[i], QStringLiteral("não foi possível copiar o arquivo para a "
                                                 "pasta de trabalho"));
            continue;
        }
        const JpegHeader imagem = lerCabecalhoJPEG(copia);
        if (!imagem.motivo.isEmpty())
            report.fail(files[i], imagem.motivo);
        else
            pedacos << pedacoComandoJPG(copia, imagem);
    }
    // An empty list gives no pages, so it is reported against the output.
    if (files.isEmpty())
        report.failOutput(outPdf, QStringLiteral("nenhuma página foi gerada"));
    if (!report.failures.isEmpty())
        return semSaida(); // a PDF missing some of the images would pass for a complete one

    const QStringList comando = elementosComandoJPG(pedacos);
    // The image count is passed as the number of pages the output must have; the lambda builds the
    // vector for whatever temporary path gerarArquivoFinal writes to.
    gerarArquivoFinal(
        ui, report, outPdf, int(files.size()),
        [&](const QString& temp) { return vetorJPG(temp, pasta, comando); }, files);
    return report;
}
