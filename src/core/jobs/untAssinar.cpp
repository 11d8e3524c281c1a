#include "core/jobs/untAssinar.h"

#include "core/token/Pkcs11Session.h"
#include "core/signing/SigningDocument.h"
#include "core/token/TokenCertificate.h"
#include "core/verification/VerifCertification.h"
#include "core/jobs/FailureReasons.h"
#include "core/jobs/JobSupport.h"
#include "core/jobs/GhostscriptJobSupport.h"
#include "core/product/Version.h"
#include "core/pdf/PdfInspection.h"
#include "core/platform/SafeOutput.h"

#include <QFileInfo>
#include <QSet>

std::optional<Refusal> validarListaAssinar(int count)
{
    if (count <= 0)
        return Refusal{QStringLiteral("Aviso"),
                       QStringLiteral("Informe um ou mais arquivos PDFs para serem assinados !")};
    return std::nullopt;
}

std::optional<Refusal> validarPaginaCarimbo(bool exibirCarimbo, bool primeiraPagina,
                                            bool ultimaPagina)
{
    if (exibirCarimbo && !primeiraPagina && !ultimaPagina)
        return Refusal{QStringLiteral("Aviso"),
                       QStringLiteral("Informe em qual página dos arquivos deseja que seja "
                                      "apresentado o carimbo de assinatura !")};
    return std::nullopt;
}

std::optional<Refusal> validarArquivosAssinar(const QStringList& files)
{
    if (auto r = checkListedPdfs(files))
        return r;
    // A new signature would break a certification that allows no change.
    for (const auto& f : files)
        if (fileCertificationP(f) == 1)
            return Refusal{QStringLiteral("ALERTA"), QStringLiteral("Atenção!\n") +
                                                         MensagensAssinar::certificado(f) +
                                                         QStringLiteral(" Remova-o da lista "
                                                                        "antes de prosseguir.")};
    return std::nullopt;
}

OpcoesCarimbo mapearCarimbo(bool exibirCarimbo, bool primeiraPagina, int indiceVertical,
                            int indiceHorizontal, int indiceLadoImagem, int opacidade,
                            int indiceFonte)
{
    OpcoesCarimbo o;
    if (!exibirCarimbo)
        return o;
    o.strCarimbo = primeiraPagina ? QStringLiteral("Primeira") : QStringLiteral("Última");
    o.strPosicaoCarimboVertical =
        indiceVertical == 0 ? QStringLiteral("top") : QStringLiteral("bottom");
    o.strPosicaoCarimboHorizontal = indiceHorizontal == 0   ? QStringLiteral("left")
                                    : indiceHorizontal == 1 ? QStringLiteral("middle")
                                                            : QStringLiteral("right");
    o.strPosicaoImagemCarimbo =
        indiceLadoImagem == 0 ? QStringLiteral("left") : QStringLiteral("right");
    o.strOpacidade = QString::number(opacidade);
    o.intTamanhoFonte = indiceFonte + 1;
    return o;
}

QStringList itensPosicaoVertical()
{
    return {QStringLiteral("Topo"), QStringLiteral("Rodapé")};
}

QStringList itensPosicaoHorizontal()
{
    return {QStringLiteral("Esquerda"), QStringLiteral("Meio"), QStringLiteral("Direita")};
}

QStringList itensLadoImagem()
{
    return {QStringLiteral("Esquerda"), QStringLiteral("Direita")};
}

QStringList itensTamanhoFonte()
{
    return {QStringLiteral("Pequena"), QStringLiteral("Média"), QStringLiteral("Grande")};
}

QString nomeArquivoAssinado(const QString& input, const QString& caminhoarquivos)
{
    return nomeArquivoSaida(input, caminhoarquivos, QStringLiteral("-Assinado.pdf"));
}

QString linhaLocalAssinar(const QString& caminhoarquivos)
{
    if (caminhoarquivos.trimmed().isEmpty())
        return QStringLiteral("O(s) Arquivo(s) assinado(s) foram gerados no diretório (pasta) "
                              "original dos arquivos com sufixo -ASSINADO.");
    return QStringLiteral("O(s) Arquivo(s) assinado(s) foram gerados no diretório (pasta) ") +
           caminhoarquivos + QStringLiteral(" com sufixo -ASSINADO.");
}

SigningOptions opcoesAssinatura(const OpcoesCarimbo& carimbo, int paginas,
                                const QString& caminhocarimboassinatura)
{
    SigningOptions o;
    o.updateInt(QStringLiteral("contentType"), 1);
    o.updateInt(QStringLiteral("messageDigest"), 1);
    o.updateInt(QStringLiteral("signingCertificateV2"), 1);
    o.updateBool(QStringLiteral("ltvOcsp"), true);
    if (!carimbo.strCarimbo.isEmpty()) {
        o.updateInt(QStringLiteral("page"),
                    carimbo.strCarimbo == QLatin1String("Primeira") ? 1 : paginas);
        o.updateString(QStringLiteral("appearance.y"), carimbo.strPosicaoCarimboVertical);
        o.updateString(QStringLiteral("appearance.x"), carimbo.strPosicaoCarimboHorizontal);
        o.updateString(QStringLiteral("appearance.margin_y"), QStringLiteral("0"));
        o.updateInt(QStringLiteral("appearance.width"), 216 * carimbo.intTamanhoFonte);
        o.updateInt(QStringLiteral("appearance.height"), 72);
        o.updateString(QStringLiteral("appearance.text[0]"),
                       QStringLiteral("Assinado digitalmente por: cert_cn"));
        o.updateString(QStringLiteral("appearance.text[1]"),
                       QStringLiteral("Data e hora da assinatura: current_dt"));
        o.updateString(QStringLiteral("appearance.text[2]"),
                       QStringLiteral("Serial do certificado: cert_serial_hex"));
        o.updateString(QStringLiteral("appearance.text[3]"),
                       QStringLiteral("Zolvane v") + QLatin1String(ZolvaneVersion::kText));
        o.updateString(QStringLiteral("appearance.image"),
                       caminhocarimboassinatura.trimmed().isEmpty()
                           ? QStringLiteral("green-check-green-circle")
                           : QStringLiteral("custom-jpg"));
        o.updateString(QStringLiteral("appearance.imagePlacement"),
                       carimbo.strPosicaoImagemCarimbo);
        o.updateString(QStringLiteral("appearance.imageOpacity"), carimbo.strOpacidade);
    }
    o.updateString(QStringLiteral("lockAfterSigning"), QStringLiteral("false"));
    o.updateString(QStringLiteral("docMDP.add"), QStringLiteral("false"));
    o.updateString(QStringLiteral("docMDP.accessPermissions"), QStringLiteral("1"));
    return o;
}

namespace MensagensAssinar {
QString certificado(const QString& path)
{
    return QStringLiteral("O arquivo: ") + path +
           QStringLiteral(" está certificado sem permissão de alterações; uma nova assinatura "
                          "invalidaria a certificação.");
}
QString lerPdf()
{
    return QStringLiteral("ATENÇÃO! Não foi possível ler o arquivo PDF a ser assinado!");
}
QString lerJpg()
{
    return QStringLiteral("ATENÇÃO! Não foi possível ler o arquivo .JPG para ser usado com "
                          "imagem do carimbo de assinatura!");
}
QString incorporarJpg()
{
    return QStringLiteral(
        "ATENÇÃO! Falha a incorporar o arquivo .JPG como imagem do carimbo de assinatura!");
}
QString token()
{
    return QStringLiteral(
        "ATENÇÃO! Não foi possível detectar a presença do Token em uma porta USB!");
}
QString vencido()
{
    return QStringLiteral("ATENÇÃO! O certificado digital do Token está vencido!");
}
QString senha()
{
    return QStringLiteral("ATENÇÃO! Não foi possível verificar a senha informada do Token!");
}
QString configurar()
{
    return QStringLiteral("ATENÇÃO! Não foi possível configurar a assinatura para o arquivo PDF!");
}
QString assinar()
{
    return QStringLiteral("ATENÇÃO! Não foi possível assinar digitalmente o arquivo PDF!");
}
QString cancelada()
{
    return QStringLiteral("Assinatura cancelada: o PIN do Token não foi informado.");
}
} // namespace MensagensAssinar

QString motivoToken(TokenStatus status)
{
    switch (status) {
    case TokenStatus::Ok:
        return {};
    case TokenStatus::NoModule:
        return QStringLiteral("nenhum módulo de Token (PKCS#11) foi encontrado neste computador");
    case TokenStatus::NoToken:
        return QStringLiteral("nenhum Token com certificado de assinatura foi encontrado");
    case TokenStatus::Expired:
        return QStringLiteral("o certificado do Token está fora do prazo de validade");
    case TokenStatus::NotFound:
        return QStringLiteral("o certificado escolhido não está mais no Token");
    case TokenStatus::PinCancelled:
        return QStringLiteral("o PIN do Token não foi informado");
    case TokenStatus::WrongPin:
        return QStringLiteral("o Token recusou o PIN informado");
    case TokenStatus::PinLocked:
        return QStringLiteral("o PIN do Token está bloqueado");
    case TokenStatus::NoKey:
        return QStringLiteral("a chave privada do certificado não está no Token");
    }
    return {};
}

QString mensagemFalhaAssinar(const QString& mensagem, const QString& arquivo, const QString& motivo)
{
    QString texto = mensagem + QStringLiteral("\nArquivo: ") + arquivo;
    if (!motivo.isEmpty())
        texto += QStringLiteral("\nMotivo: ") + motivo;
    return texto;
}

namespace {

// The front end's prompt, asked on the host's (user-interface) thread while the job waits.
class HostThreadPinPrompt final : public TokenPinPrompt
{
public:
    HostThreadPinPrompt(JobUi& ui, TokenPinPrompt* inner) : ui_(ui), inner_(inner) {}

    bool askPin(const QString& tokenLabel, SecretBytes& pin) override
    {
        if (!inner_)
            return false;
        bool answered = false;
        ui_.onHostThread([&] { answered = inner_->askPin(tokenLabel, pin); });
        return answered;
    }

private:
    JobUi& ui_;
    TokenPinPrompt* inner_;
};

QString identity(const QString& path)
{
    const QFileInfo fi(path);
    const QString canonical = fi.canonicalFilePath();
    return canonical.isEmpty() ? fi.absoluteFilePath() : canonical;
}

// Why the document could not be loaded or signed: the file's state when it does not open,
// else the signing layer's reason in Portuguese with its own text as the detail.
QString motivoDocumento(const QString& path, const QString& erro)
{
    const PdfInfo info = inspectPdf(path);
    if (!info.ok())
        return pdfStateReason(info.state);
    return motivoDeErroExterno(erro);
}

} // namespace

TAssinar::TAssinar(JobHost& host, ParametrosAssinar params, TokenPinPrompt* pinPrompt,
                   QObject* hostContext)
    : Job(host, hostContext), params_(std::move(params)), pinPrompt_(pinPrompt)
{
}

JobReport TAssinar::work(JobUi& ui)
{
    const OpcoesCarimbo& c = params_.carimbo;
    return AssinarPdfs(ui, params_.files, c.strCarimbo, c.strPosicaoCarimboVertical,
                       c.strPosicaoCarimboHorizontal, c.strPosicaoImagemCarimbo, c.strOpacidade,
                       c.intTamanhoFonte);
}

JobReport TAssinar::AssinarPdfs(JobUi& ui, const QStringList& files, const QString& strCarimbo,
                                const QString& strPosicaoCarimboVertical,
                                const QString& strPosicaoCarimboHorizontal,
                                const QString& strPosicaoImagemCarimbo, const QString& strOpacidade,
                                int intTamanhoFonte)
{
    JobReport report;
    if (!params_.caminhoarquivos.trimmed().isEmpty())
        report.outputFolder = params_.caminhoarquivos;

    const OpcoesCarimbo carimbo{strCarimbo,
                                strPosicaoCarimboVertical,
                                strPosicaoCarimboHorizontal,
                                strPosicaoImagemCarimbo,
                                strOpacidade,
                                intTamanhoFonte};
    const QString imagem = params_.caminhocarimboassinatura;

    ui.setDescricao(QStringLiteral("Assinando digitalmente os arquivos informados."));
    ui.setGaugeMax(int(files.size()));
    ui.setGaugePos(0);

    // A failure ends the run; the stop carries the message naming the file and the reason.
    auto stopWith = [&](const QString& path, const QString& text, const QString& motivo) {
        report.fail(path, motivo);
        report.stop.kind = JobStop::Kind::SigningFailed;
        report.stop.path = path;
        report.stop.message = text;
        report.stop.reason = motivo;
        return report;
    };
    auto stop = [&](const QString& path, const QString& message, const QString& motivo) {
        return stopWith(path, mensagemFalhaAssinar(message, path, motivo),
                        motivo.isEmpty() ? message : motivo);
    };
    auto stopToken = [&](const QString& path, TokenStatus status, const QString& message) {
        if (status == TokenStatus::PinCancelled)
            return stop(path, MensagensAssinar::cancelada(), QString());
        return stop(path, message, motivoToken(status));
    };

    // One token session for the run: the module is loaded once and the token, once logged in,
    // stays logged in until the run ends; the certificate is still read afresh for each file.
    Pkcs11Session session(params_.moduloPkcs11);
    HostThreadPinPrompt prompt(ui, pinPrompt_);
    QHash<QString, QString> written; // output -> the input that produced it

    for (int i = 0; i < files.size(); ++i) {
        ui.setGaugePos(i);
        const QString& input = files[i];
        const QString output = nomeArquivoAssinado(input, params_.caminhoarquivos);

        SigningDocument doc;
        if (!doc.loadFile(input))
            return stop(input, MensagensAssinar::lerPdf(), motivoDocumento(input, doc.lastError()));
        if (fileCertificationP(input) == 1) // the message names the file and the reason
            return stopWith(input, MensagensAssinar::certificado(input),
                            MensagensAssinar::certificado(input));
        const SigningOptions options = opcoesAssinatura(carimbo, doc.numPages(), imagem);
        if (!strCarimbo.isEmpty() && !imagem.trimmed().isEmpty()) {
            ByteBuffer jpeg;
            if (!jpeg.loadFile(imagem))
                return stop(imagem, MensagensAssinar::lerJpg(),
                            QFileInfo(imagem).isFile()
                                ? QStringLiteral("não foi possível ler o arquivo")
                                : QStringLiteral("arquivo não encontrado"));
            if (!doc.setSignatureJpeg(jpeg.data()))
                return stop(imagem, MensagensAssinar::incorporarJpg(),
                            QStringLiteral("imagem JPEG danificada ou em formato não suportado"));
        }

        TokenCertificate found(session, &prompt);
        const TokenStatus present = found.loadFromSmartcard(QString());
        if (present == TokenStatus::Expired)
            return stopToken(input, present, MensagensAssinar::vencido());
        if (present != TokenStatus::Ok)
            return stopToken(input, present, MensagensAssinar::token());
        TokenCertificate cert(session, &prompt);
        const TokenStatus opened = cert.loadFromSmartcard(found.serialNumber());
        if (opened == TokenStatus::Expired)
            return stopToken(input, opened, MensagensAssinar::vencido());
        if (opened != TokenStatus::Ok)
            return stopToken(input, opened, MensagensAssinar::senha());
        if (!doc.setSigningCert(cert))
            return stop(input, MensagensAssinar::configurar(),
                        motivoDeErroExterno(doc.lastError()));

        // An output never replaces a listed input, nor what another input of this run wrote.
        if (!entradaSubstituida(output, files).isEmpty())
            return stop(output, MensagensAssinar::assinar(), motivoSaidaIgualEntrada(output));
        const QString key = identity(output);
        if (written.contains(key) && written[key] != identity(input))
            return stop(output, MensagensAssinar::assinar(),
                        QStringLiteral("outro arquivo da lista já gerou o arquivo de destino ") +
                            output);
        if (!doc.signPdf(options, output))
            return stop(output, MensagensAssinar::assinar(),
                        noSpaceLeft(QFileInfo(output).absolutePath())
                            ? motivoSemEspaco()
                            : motivoDocumento(input, doc.lastError()));
        written.insert(key, identity(input));
        report.wrote(output);
    }
    return report;
}
