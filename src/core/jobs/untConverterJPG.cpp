#include "core/jobs/untConverterJPG.h"

#include "core/jobs/GhostscriptJobSupport.h"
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
    return std::nullopt;
}

QString caminhoCopiaJPG(const QString& pastaTrabalho, int indice)
{
    return AppPaths::withTrailingSeparator(pastaTrabalho) + QStringLiteral("ArqIMG-") +
           QString::number(indice) + QStringLiteral(".jpeg");
}

QString caminhoPostScript(const QString& path)
{
    QString ps = QDir::fromNativeSeparators(path);
    ps.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    ps.replace(QLatin1Char('('), QLatin1String("\\("));
    ps.replace(QLatin1Char(')'), QLatin1String("\\)"));
    return ps;
}

QString pedacoComandoJPG(const QString& copia)
{
    return QStringLiteral(" (") + caminhoPostScript(copia) + QStringLiteral(") ") +
           QStringLiteral(" viewJPEG showpage ");
}

QString textoComandoJPG(const QStringList& copias)
{
    QString texto;
    for (const auto& copia : copias)
        texto += pedacoComandoJPG(copia);
    return texto;
}

QStringList elementosComandoJPG(const QStringList& copias)
{
    QStringList elementos;
    QString atual;
    qsizetype bytes = 0;
    for (const auto& copia : copias) {
        const QString pedaco = pedacoComandoJPG(copia);
        const qsizetype n = pedaco.toUtf8().size();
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

namespace {

const QString kDanificado = QStringLiteral("arquivo danificado ou ilegível");
const QString kNaoSuportado = QStringLiteral("imagem JPEG em formato não suportado");

bool isStandalone(unsigned m)
{
    return m == 0x01 || (m >= 0xD0 && m <= 0xD7);
}

bool isFrame(unsigned m)
{
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

} // namespace

QString motivoJPEGInvalido(const QString& path)
{
    QFile f(path);
    if (!f.exists())
        return QStringLiteral("arquivo não encontrado");
    if (!f.open(QIODevice::ReadOnly))
        return kDanificado;
    const QByteArray data = f.readAll();
    const auto* b = reinterpret_cast<const unsigned char*>(data.constData());
    const qsizetype n = data.size();
    if (n < 4 || b[0] != 0xFF || b[1] != 0xD8)
        return kDanificado;

    bool frame = false;
    bool scan = false;
    qsizetype p = 2;
    for (;;) {
        if (p >= n || b[p] != 0xFF)
            return kDanificado;
        while (p < n && b[p] == 0xFF)
            ++p; // fill bytes before a marker
        if (p >= n)
            return kDanificado;
        const unsigned m = b[p++];
        if (m == 0xD9) // end of image
            return frame && scan ? QString() : kDanificado;
        if (isStandalone(m))
            continue;
        if (m == 0xD8 || m == 0x00 || p + 2 > n)
            return kDanificado;
        const qsizetype len = (qsizetype(b[p]) << 8) | b[p + 1];
        if (len < 2 || p + len > n)
            return kDanificado;
        const unsigned char* seg = b + p + 2;
        if (isFrame(m)) {
            // viewjpeg.ps draws baseline, extended sequential and progressive Huffman frames
            // of 8 bits per component only.
            if (m > 0xC2)
                return kNaoSuportado;
            if (len < 8)
                return kDanificado;
            const unsigned precision = seg[0];
            const unsigned height = (unsigned(seg[1]) << 8) | seg[2];
            const unsigned width = (unsigned(seg[3]) << 8) | seg[4];
            const unsigned components = seg[5];
            if (precision != 8)
                return kNaoSuportado;
            if (height == 0 || width == 0 ||
                (components != 1 && components != 3 && components != 4))
                return kDanificado;
            frame = true;
        }
        p += len;
        if (m == 0xDA) { // start of scan: entropy-coded data up to the next marker
            if (!frame)
                return kDanificado;
            scan = true;
            for (;;) {
                if (p + 1 >= n)
                    return kDanificado; // the data stops before the image's end
                if (b[p] == 0xFF) {
                    const unsigned next = b[p + 1];
                    if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
                        p += 2;
                        continue;
                    }
                    if (next == 0xFF) {
                        ++p;
                        continue;
                    }
                    break;
                }
                ++p;
            }
        }
    }
}

TconverterJPG::TconverterJPG(JobHost& host, ImagesRequest request, QObject* hostContext)
    : Job(host, hostContext), request_(std::move(request))
{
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
    const auto semSaida = [&] {
        ui.setGaugePos(50);
        ui.repaintGauge();
        ui.setGaugePos(100);
        return report;
    };
    if (!QDir().mkpath(pasta)) {
        report.fail(outPdf, QStringLiteral("não foi possível criar a pasta de trabalho ") + pasta);
        return semSaida();
    }
    if (!entradaSubstituida(outPdf, files).isEmpty()) {
        report.fail(outPdf, motivoSaidaIgualEntrada(outPdf));
        return semSaida();
    }
    QStringList copias;
    for (int i = 0; i < files.size(); ++i) {
        const QString copia = caminhoCopiaJPG(pasta, i);
        copias << copia;
        QFile::remove(copia);
        if (!QFileInfo(files[i]).isFile()) {
            report.fail(files[i], QStringLiteral("arquivo não encontrado"));
            continue;
        }
        if (!QFile::copy(files[i], copia)) {
            report.fail(files[i], QStringLiteral("não foi possível copiar o arquivo para a "
                                                 "pasta de trabalho"));
            continue;
        }
        if (const QString motivo = motivoJPEGInvalido(copia); !motivo.isEmpty())
            report.fail(files[i], motivo);
    }
    if (files.isEmpty())
        report.fail(outPdf, QStringLiteral("nenhuma página foi gerada"));
    if (!report.failures.isEmpty())
        return semSaida(); // a PDF missing some of the images would pass for a complete one

    const QStringList comando = elementosComandoJPG(copias);
    gerarArquivoFinal(ui, report, outPdf, int(files.size()),
                      [&](const QString& temp) { return vetorJPG(temp, pasta, comando); });
    return report;
}
