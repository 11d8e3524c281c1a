#include "core/jobs/untAssinar.h"

#include "core/jobs/FailureReasons.h"
#include "core/jobs/JobSupport.h"
#include "core/pdf/PdfInspection.h"
#include "core/platform/FileOps.h"
#include "core/platform/SafeOutput.h"
#include "core/signing/SigningDocument.h"
#include "core/token/Pkcs11Session.h"
#include "core/token/TokenCertificate.h"
#include "core/verification/VerifCertification.h"

#include <QFileInfo>
#include <QSet>

std::optional<SignRefusal>
SignRequest::validate(const std::function<void()>& beforeFileChecks) const
{
    if (files.isEmpty())
        return SignRefusal{
            {QStringLiteral("Aviso"),
             QStringLiteral("Informe um ou mais arquivos PDFs para serem assinados !")},
            SignCheck::FileList};
    if (stamp.show && stamp.page == StampPage::Unchosen)
        return SignRefusal{{QStringLiteral("Aviso"),
                            QStringLiteral("Informe em qual página dos arquivos deseja que seja "
                                           "apresentado o carimbo de assinatura !")},
                           SignCheck::StampPage};
    if (beforeFileChecks)
        beforeFileChecks();
    if (auto r = checkListedPdfs(files))
        return SignRefusal{*r, SignCheck::Files};
    // A new signature would break a certification that allows no change.
    for (const auto& f : files)
        if (fileCertificationP(f) == 1)
            return SignRefusal{{QStringLiteral("ALERTA"),
                                QStringLiteral("Atenção!\n") + MensagensAssinar::certificado(f) +
                                    QStringLiteral(" Remova-o da lista antes de prosseguir.")},
                               SignCheck::Files};
    if (auto r = recusaPastasSemPermissao(pastasDeSaidaPorArquivo(files, outputFolder)))
        return SignRefusal{*r, SignCheck::Files};
    return std::nullopt;
}

QString nomeArquivoAssinado(const QString& input, const QString& caminhoarquivos)
{
    return nomeArquivoSaida(input, caminhoarquivos, QStringLiteral("-Assinado.pdf"));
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

    bool askPin(const PinQuestion& question, SecretBytes& pin) override
    {
        if (!inner_)
            return false;
        bool answered = false;
        ui_.onHostThread([&] { answered = inner_->askPin(question, pin); });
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

QStringList SignRequest::saidasExistentes() const
{
    return saidasPorArquivoExistentes(files, outputFolder, QStringLiteral("-Assinado.pdf"));
}

TAssinar::TAssinar(JobHost& host, SignRequest request, QObject* hostContext)
    : Job(host, hostContext), request_(std::move(request))
{
}

JobReport TAssinar::work(JobUi& ui)
{
    return AssinarPdfs(ui);
}

JobReport TAssinar::AssinarPdfs(JobUi& ui)
{
    const QStringList& files = request_.files;
    const QString& folder = request_.outputFolder;
    const StampOptions& stamp = request_.stamp;
    JobReport report;
    if (!folder.trimmed().isEmpty())
        report.outputFolder = folder;

    ui.setDescricao(QStringLiteral("Assinando digitalmente os arquivos informados."));
    ui.setGaugeMax(int(files.size()));
    ui.setGaugePos(0);

    int atual = 0;
    // A failure ends the run; the stop carries the message naming the file and the reason,
    // then what was signed before it and what was not signed at all.
    auto stopWith = [&](const QString& path, const QString& text, const QString& motivo) {
        report.fail(path, motivo);
        report.stop.kind = JobStop::Kind::SigningFailed;
        report.stop.path = path;
        report.stop.reason = motivo;
        report.stop.pending = files.mid(atual + 1);
        QStringList lines{text};
        if (!report.written.isEmpty())
            lines << QStringLiteral("Arquivos assinados antes da falha:") << report.written;
        if (!report.stop.pending.isEmpty())
            lines << QStringLiteral("Arquivos não assinados:") << report.stop.pending;
        report.stop.message = lines.join(QLatin1Char('\n'));
        return report;
    };
    auto stop = [&](const QString& path, const QString& message, const QString& motivo) {
        // The signing layer's own words go to the failure's detail, not into the sentence.
        const QString semDetalhe = motivo.section(QStringLiteral("\nDetalhe: "), 0, 0);
        return stopWith(path, mensagemFalhaAssinar(message, path, semDetalhe),
                        motivo.isEmpty() ? message : motivo);
    };
    // A cancelled run ends before file `i`; the file being signed is finished first.
    auto cancelled = [&](int i) {
        report.stop.kind = JobStop::Kind::Cancelled;
        report.stop.pending = files.mid(i);
        return report;
    };
    auto stopToken = [&](const QString& path, TokenStatus status, const QString& message) {
        if (status == TokenStatus::PinCancelled && ui.cancelado())
            return cancelled(atual); // the PIN prompt was interrupted by the cancel
        if (status == TokenStatus::PinCancelled)
            return stop(path, MensagensAssinar::cancelada(), QString());
        return stop(path, message, tokenStatusReason(status));
    };

    // An output that would replace a listed input, or one that two inputs would both write,
    // refuses the whole batch before the token is asked for anything: signing the files
    // before it and stopping there would leave the list half signed.
    {
        QStringList clashes;
        QHash<QString, QString> planned; // output -> the input that would produce it
        for (const QString& input : files) {
            const QString output = nomeArquivoAssinado(input, folder);
            const QString key = identity(output);
            if (!entradaSubstituida(output, files).isEmpty()) {
                report.fail(output, motivoSaidaIgualEntrada(output));
                clashes << output;
            } else if (planned.contains(key) && planned[key] != identity(input)) {
                report.fail(output,
                            QStringLiteral("outro arquivo da lista geraria o mesmo arquivo de "
                                           "destino ") +
                                output);
                clashes << output;
            }
            planned.insert(key, identity(input));
        }
        if (!clashes.isEmpty()) {
            QStringList lines{MensagensAssinar::assinar(),
                              QStringLiteral("Nenhum arquivo foi assinado: o destino destes "
                                             "arquivos substituiria um arquivo da lista ou outro "
                                             "destino:")};
            for (const auto& f : report.failures)
                lines << f.path + QStringLiteral(": ") + f.reason;
            report.stop.kind = JobStop::Kind::SigningFailed;
            report.stop.path = clashes.first();
            report.stop.reason = report.failures.first().reason;
            report.stop.pending = files;
            report.stop.message = lines.join(QLatin1Char('\n'));
            return report;
        }
    }

    // One token session for the run: the module is loaded once and the token, once logged in,
    // stays logged in until the run ends; the certificate is still read afresh for each file.
    Pkcs11Session session(request_.pkcs11Module);
    HostThreadPinPrompt prompt(ui, request_.pinPrompt);
    QHash<QString, QString> written; // output -> the input that produced it

    for (int i = 0; i < files.size(); ++i) {
        if (ui.cancelado())
            return cancelled(i);
        atual = i;
        ui.setGaugePos(i);
        const QString& input = files[i];
        const QString output = request_.quandoExiste == SaidasExistentes::Numerar
                                   ? nomeLivre(nomeArquivoAssinado(input, folder))
                                   : nomeArquivoAssinado(input, folder);

        SigningDocument doc;
        if (!doc.loadFile(input))
            return stop(input, MensagensAssinar::lerPdf(), motivoDocumento(input, doc.lastError()));
        if (nameTooLong(output)) // before the token asks for its PIN
            return stop(output, MensagensAssinar::assinar(), motivoNomeLongo());
        if (fileCertificationP(input) == 1) // the message names the file and the reason
            return stopWith(input, MensagensAssinar::certificado(input),
                            MensagensAssinar::certificado(input));
        if (stamp.show && stamp.customImage()) {
            const QString& imagem = stamp.imagePath;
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
        if (!doc.signPdf(stamp, output))
            return stop(output, MensagensAssinar::assinar(),
                        noSpaceLeft(QFileInfo(output).absolutePath())
                            ? motivoSemEspaco()
                            : motivoDocumento(input, doc.lastError()));
        written.insert(key, identity(input));
        report.wrote(output);
    }
    return report;
}
