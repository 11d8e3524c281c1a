#include "untAssinar.h"

#include "Pkcs11Session.h"
#include "SigningDocument.h"
#include "TokenCertificate.h"
#include "jobs/untOtimiza.h"
#include "main/Version.h"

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
    return checkListedPdfs(files);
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
} // namespace MensagensAssinar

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
    report.locationLines << linhaLocalAssinar(params_.caminhoarquivos);
    if (!params_.caminhoarquivos.trimmed().isEmpty())
        report.folderToOpen = params_.caminhoarquivos;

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

    // A failure shows its message at once (the progress window still open) and ends the run.
    auto stop = [&](const QString& path, const QString& message) {
        ui.showMessage(QStringLiteral("Aviso"), message);
        report.fail(path, message);
        report.showEndMessage = false;
        return report;
    };

    // One token session for the run: the module is loaded once and the token, once logged in,
    // stays logged in until the run ends; the certificate is still read afresh for each file.
    Pkcs11Session session(params_.moduloPkcs11);
    HostThreadPinPrompt prompt(ui, pinPrompt_);
    QSet<QString> inputs;
    for (const auto& f : files)
        inputs.insert(identity(f));
    QHash<QString, QString> written; // output -> the input that produced it

    for (int i = 0; i < files.size(); ++i) {
        ui.setGaugePos(i);
        const QString& input = files[i];
        const QString output = nomeArquivoAssinado(input, params_.caminhoarquivos);

        SigningDocument doc;
        if (!doc.loadFile(input))
            return stop(input, MensagensAssinar::lerPdf());
        const SigningOptions options = opcoesAssinatura(carimbo, doc.numPages(), imagem);
        if (!strCarimbo.isEmpty() && !imagem.trimmed().isEmpty()) {
            ByteBuffer jpeg;
            if (!jpeg.loadFile(imagem))
                return stop(imagem, MensagensAssinar::lerJpg());
            if (!doc.setSignatureJpeg(jpeg.data()))
                return stop(imagem, MensagensAssinar::incorporarJpg());
        }

        TokenCertificate found(session, &prompt);
        const TokenStatus present = found.loadFromSmartcard(QString());
        if (present == TokenStatus::Expired)
            return stop(input, MensagensAssinar::vencido());
        if (present != TokenStatus::Ok)
            return stop(input, MensagensAssinar::token());
        TokenCertificate cert(session, &prompt);
        const TokenStatus opened = cert.loadFromSmartcard(found.serialNumber());
        if (opened == TokenStatus::Expired)
            return stop(input, MensagensAssinar::vencido());
        if (opened != TokenStatus::Ok)
            return stop(input, MensagensAssinar::senha());
        if (!doc.setSigningCert(cert))
            return stop(input, MensagensAssinar::configurar());

        // An output never replaces a listed input, nor what another input of this run wrote.
        const QString key = identity(output);
        if (inputs.contains(key) || (written.contains(key) && written[key] != identity(input)))
            return stop(output, MensagensAssinar::assinar());
        if (!doc.signPdf(options, output))
            return stop(output, MensagensAssinar::assinar());
        written.insert(identity(output), identity(input));
        ++report.outputsWritten;
    }
    return report;
}
