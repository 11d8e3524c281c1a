#include "core/jobs/untAssinar.h"

#include "core/jobs/FailureReasons.h"
#include "core/jobs/JobSupport.h"
#include "core/longterm/SignatureExtender.h"
#include "core/pdf/PdfInspection.h"
#include "core/platform/FileOps.h"
#include "core/platform/SafeOutput.h"
#include "core/revocation/RevocationFetch.h"
#include "core/signing/SigningDocument.h"
#include "core/signing/TimestampClient.h"
#include "core/token/Pkcs11Session.h"
#include "core/token/TokenCertificate.h"
#include "core/verification/SignaturePolicies.h"
#include "core/verification/TrustStore.h"
#include "core/verification/VerifCertification.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

#include <deque>
#include <future>

#include <openssl/x509v3.h>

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
    if (auto r = recusaNivel(level, policy, timestampServer))
        return SignRefusal{{QStringLiteral("Aviso"), *r}, SignCheck::Level};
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

std::optional<QString> recusaNivel(SigningLevel level, PolicyChoice policy,
                                   const QString& timestampServer)
{
    const QString nivel = levelName(level);
    if (level != SigningLevel::BB) {
        const QString server = timestampServer.trimmed();
        if (server.isEmpty())
            return QStringLiteral("O nível %1 precisa de um carimbo do tempo: informe o servidor "
                                  "de carimbo do tempo.")
                .arg(nivel);
        const QUrl url(server, QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty() ||
            (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
            return QStringLiteral("O endereço do servidor de carimbo do tempo não é válido: %1 "
                                  "(use http:// ou https://).")
                .arg(server);
    }
    if (policy != PolicyChoice::None) {
        const QString politica = policyFamily(policy);
        const SigningLevel needed = levelNeeded(policy);
        if (int(level) < int(needed))
            return QStringLiteral("A política %1 exige o nível %2 ou superior; o nível escolhido "
                                  "é %3.")
                .arg(politica, levelName(needed), nivel);
        if (!policyInForce(politica, QDateTime::currentDateTimeUtc().date()))
            return QStringLiteral("Nenhuma versão da política %1 está em vigor hoje na tabela "
                                  "de políticas do programa.")
                .arg(politica);
    }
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
QString dadosValidacao()
{
    return QStringLiteral("ATENÇÃO! Não foi possível acrescentar os dados de validação à "
                          "assinatura do arquivo PDF!");
}
QString revogado()
{
    return QStringLiteral("ATENÇÃO! O certificado do Token não pode assinar: ele está revogado "
                          "ou sua situação não pôde ser confirmada!");
}
QString carimboTempo()
{
    return QStringLiteral(
        "ATENÇÃO! Não foi possível obter o carimbo do tempo para a assinatura do arquivo PDF!");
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

// Why the token's certificate `found` cannot get validation data: revoked, or its status
// could not be had (naming the server); empty when its issuer says it is good. The issuer is
// taken from the token's chain, else from the certificate's issuer address.
QString revocationRefusal(const TokenCertificate& found, const RevocationOptions& options)
{
    X509* cert = found.certificate();
    X509* issuer = nullptr;
    for (const ssl::Cert& c : found.chain())
        if (c && X509_check_issued(c.get(), cert) == X509_V_OK)
            issuer = c.get();
    std::vector<ssl::Cert> fetched;
    if (!issuer) {
        QString why;
        fetched = fetchIssuerCertificates(cert, options, &why);
        for (const ssl::Cert& c : fetched)
            if (c && X509_check_issued(c.get(), cert) == X509_V_OK)
                issuer = c.get();
        if (!issuer)
            return why.isEmpty() ? QStringLiteral("o emissor do certificado não foi encontrado")
                                 : why;
    }
    const FetchedStatus status = fetchRevocationStatus(cert, issuer, options);
    if (status.status == FetchedStatus::Status::Revoked)
        return QStringLiteral("o certificado de %1 foi revogado em %2 (%3)")
            .arg(found.commonName(),
                 status.revokedAt.toUTC().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss 'UTC'")),
                 status.source);
    if (!status.known())
        return status.failure.isEmpty()
                   ? QStringLiteral("a situação de revogação do certificado de %1 não pôde ser "
                                    "confirmada")
                         .arg(found.commonName())
                   : status.failure;
    return {};
}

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

// The front end's login question, asked on the host's thread while the job waits.
class HostThreadLoginPrompt final : public TimestampLoginPrompt
{
public:
    HostThreadLoginPrompt(JobUi& ui, TimestampLoginPrompt* inner) : ui_(ui), inner_(inner) {}

    bool askLogin(const QString& server, QString& user, QString& password) override
    {
        if (!inner_)
            return false;
        bool answered = false;
        ui_.onHostThread([&] { answered = inner_->askLogin(server, user, password); });
        return answered;
    }

private:
    JobUi& ui_;
    TimestampLoginPrompt* inner_;
};

// Room kept in /Contents for a time-stamp token beyond the size measured once per run: the
// attribute around it, and serial numbers, times and nonces that grow by a few bytes.
constexpr qsizetype kTimestampMargin = 512;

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

    // The policy and the time-stamp server are settled before the token asks for its PIN: a
    // server that is down or wants a login shows now, and its token's size is measured once.
    const SignaturePolicy* policy = nullptr;
    if (request_.policy != PolicyChoice::None) {
        const QString family = policyFamily(request_.policy);
        policy = policyInForce(family, QDateTime::currentDateTimeUtc().date());
        if (!policy)
            return stop(
                files.value(0), MensagensAssinar::configurar(),
                QStringLiteral("nenhuma versão da política %1 está em vigor hoje").arg(family));
    }
    std::optional<TimestampOptions> timestamp;
    qsizetype timestampRoom = 0;
    if (request_.level != SigningLevel::BB) {
        timestamp.emplace();
        timestamp->server = QUrl(request_.timestampServer.trimmed());
        timestamp->timeLimit = request_.networkTimeLimit;
        Timestamp probe = requestTimestamp(QByteArrayLiteral("Zolvane"), *timestamp);
        if (probe.needsLogin && timestamp->user.isEmpty()) {
            HostThreadLoginPrompt login(ui, request_.loginPrompt);
            const QString server = timestamp->server.toDisplayString(QUrl::RemoveUserInfo);
            if (login.askLogin(server, timestamp->user, timestamp->password))
                probe = requestTimestamp(QByteArrayLiteral("Zolvane"), *timestamp);
            else if (ui.cancelado())
                return cancelled(0);
        }
        if (!probe.ok())
            return stop(files.value(0), MensagensAssinar::carimboTempo(), probe.failure);
        timestampRoom = probe.token.size() + kTimestampMargin;
    }
    // B-LT and B-LTA: the signed copy gets the validation data of its chains (and, for B-LTA,
    // a document time-stamp) before it is moved into place.
    std::optional<ExtendOptions> extendWith;
    if (request_.level == SigningLevel::BLT || request_.level == SigningLevel::BLTA) {
        extendWith.emplace();
        extendWith->level =
            request_.level == SigningLevel::BLT ? LongTermLevel::BLT : LongTermLevel::BLTA;
        extendWith->timestamp = *timestamp;
        extendWith->revocation.timeLimit = request_.networkTimeLimit;
        extendWith->trust = TrustStore::load(request_.anchors);
        extendWith->memo = std::make_shared<RevocationMemo>();
    }
    QSet<QString> statusChecked; // the certificates whose revocation status was asked

    // One token session for the run: the module is loaded once and the token, once logged in,
    // stays logged in until the run ends; the certificate is still read afresh for each file.
    // The token is used from this thread only; what follows the token's signature (the
    // time-stamp request, the value written into the file, its check) runs beside the next
    // file's signing.
    Pkcs11Session session(request_.pkcs11Module);
    HostThreadPinPrompt prompt(ui, request_.pinPrompt);
    QHash<QString, QString> written; // output -> the input that produced it

    struct InFlight
    {
        int index = 0;
        QString input, output, key;
        std::unique_ptr<TokenCertificate> cert; // kept in case the file is signed again
        std::unique_ptr<SigningDocument> doc;
        std::future<SigningDocument::Finish> finished;
        // Why the validation data could not be added (B-LT, B-LTA); written by the task.
        std::unique_ptr<QString> extendFailure = std::make_unique<QString>();
    };
    std::deque<InFlight> inFlight;
    const TimestampOptions* stampWith = timestamp ? &*timestamp : nullptr;
    // Up to this many files wait for their time-stamps while the next ones are signed.
    const size_t depth = timestamp ? 8 : 0;
    const ExtendOptions* extendOptions = extendWith ? &*extendWith : nullptr;
    // The validation data (and document time-stamp) added to a complete, checked signed copy,
    // in its place; the copy is left as it was when that fails.
    auto extendCopy = [extendOptions](SigningDocument* doc, QString* failure) {
        const QString copy = doc->signedCopyPath();
        const QString extended = temporarySibling(copy);
        const ExtendOutcome outcome = extendSignatures(copy, *extendOptions, extended);
        if (!outcome.ok()) {
            QFile::remove(extended);
            *failure = outcome.failure;
            return SigningDocument::Finish::Failed;
        }
        if (!replaceFile(extended, copy)) {
            QFile::remove(extended);
            *failure = QStringLiteral("não foi possível gravar o arquivo com os dados de "
                                      "validação");
            return SigningDocument::Finish::Failed;
        }
        return SigningDocument::Finish::Done;
    };
    auto finishLater = [&](SigningDocument* doc, QString* extendFailure) {
        // Without a time-stamp the rest is quick: it runs here, when the file is settled.
        return std::async(stampWith ? std::launch::async : std::launch::deferred,
                          [doc, stampWith, extendOptions, extendFailure, extendCopy] {
                              SigningDocument::Finish finished = doc->finishSignature(stampWith);
                              if (finished == SigningDocument::Finish::Done && extendOptions)
                                  finished = extendCopy(doc, extendFailure);
                              return finished;
                          });
    };
    // Waits for what is in flight and drops it (a failure ended the run).
    auto dropInFlight = [&] {
        for (InFlight& f : inFlight)
            if (f.finished.valid())
                f.finished.wait();
        inFlight.clear();
    };
    auto failFinish = [&](const InFlight& f) {
        const SigningDocument& doc = *f.doc;
        atual = f.index;
        if (!doc.timestampFailure().isEmpty())
            return stop(f.output, MensagensAssinar::carimboTempo(), doc.timestampFailure());
        if (!f.extendFailure->isEmpty())
            return stop(f.output, MensagensAssinar::dadosValidacao(), *f.extendFailure);
        return stop(f.output, MensagensAssinar::assinar(),
                    noSpaceLeft(QFileInfo(f.output).absolutePath())
                        ? motivoSemEspaco()
                        : motivoDocumento(f.input, doc.lastError()));
    };
    // The oldest file in flight, settled in list order: its signed copy moved into place.
    // False when it failed (the report's stop is set).
    auto settleOldest = [&]() -> bool {
        InFlight f = std::move(inFlight.front());
        inFlight.pop_front();
        SigningDocument::Finish result = f.finished.get();
        // The token's value did not fit with the time-stamp: signed again, here, with more
        // room, which later files keep too.
        for (int again = 0; result == SigningDocument::Finish::NeedsRoom && again < 2; ++again) {
            timestampRoom += f.doc->roomNeeded() + kTimestampMargin;
            f.doc->setTimestampRoom(timestampRoom);
            if (!f.doc->prepareSignature(stamp, f.output)) {
                result = SigningDocument::Finish::Failed;
                break;
            }
            result = f.doc->finishSignature(stampWith);
            if (result == SigningDocument::Finish::Done && extendOptions)
                result = extendCopy(f.doc.get(), f.extendFailure.get());
        }
        if (result != SigningDocument::Finish::Done) {
            dropInFlight();
            failFinish(f);
            return false;
        }
        if (!f.doc->commitSignature()) {
            dropInFlight();
            failFinish(f);
            return false;
        }
        written.insert(f.key, identity(f.input));
        report.wrote(f.output);
        return true;
    };
    // Settles every file in flight; false at the first failure.
    auto settleAll = [&]() -> bool {
        while (!inFlight.empty())
            if (!settleOldest())
                return false;
        return true;
    };

    for (int i = 0; i < files.size(); ++i) {
        if (ui.cancelado()) {
            if (!settleAll())
                return report;
            return cancelled(i);
        }
        atual = i;
        ui.setGaugePos(i);
        const QString& input = files[i];
        const QString output = request_.quandoExiste == SaidasExistentes::Numerar
                                   ? nomeLivre(nomeArquivoAssinado(input, folder))
                                   : nomeArquivoAssinado(input, folder);

        auto doc = std::make_unique<SigningDocument>();
        if (!doc->loadFile(input)) {
            if (!settleAll())
                return report;
            atual = i;
            return stop(input, MensagensAssinar::lerPdf(),
                        motivoDocumento(input, doc->lastError()));
        }
        // A file refused here is refused after the files before it are settled, so the
        // message lists them as signed.
        auto refuse = [&](auto&& make) {
            if (!settleAll())
                return report;
            atual = i;
            return make();
        };
        if (nameTooLong(output)) // before the token asks for its PIN
            return refuse(
                [&] { return stop(output, MensagensAssinar::assinar(), motivoNomeLongo()); });
        if (fileCertificationP(input) == 1) // the message names the file and the reason
            return refuse([&] {
                return stopWith(input, MensagensAssinar::certificado(input),
                                MensagensAssinar::certificado(input));
            });
        if (stamp.show && stamp.customImage()) {
            const QString& imagem = stamp.imagePath;
            ByteBuffer jpeg;
            if (!jpeg.loadFile(imagem))
                return refuse([&] {
                    return stop(imagem, MensagensAssinar::lerJpg(),
                                QFileInfo(imagem).isFile()
                                    ? QStringLiteral("não foi possível ler o arquivo")
                                    : QStringLiteral("arquivo não encontrado"));
                });
            if (!doc->setSignatureJpeg(jpeg.data()))
                return refuse([&] {
                    return stop(imagem, MensagensAssinar::incorporarJpg(),
                                QStringLiteral("imagem JPEG danificada ou em formato não "
                                               "suportado"));
                });
        }

        TokenCertificate found(session, &prompt);
        const TokenStatus present = found.loadFromSmartcard(QString());
        if (present == TokenStatus::Expired)
            return refuse([&] { return stopToken(input, present, MensagensAssinar::vencido()); });
        if (present != TokenStatus::Ok)
            return refuse([&] { return stopToken(input, present, MensagensAssinar::token()); });
        // Validation data can only be added for a certificate that is not revoked: asked before
        // the PIN, once for each certificate of the run.
        if (extendWith && !statusChecked.contains(found.serialNumber())) {
            statusChecked.insert(found.serialNumber());
            if (const QString why = revocationRefusal(found, extendWith->revocation);
                !why.isEmpty())
                return refuse([&] { return stop(input, MensagensAssinar::revogado(), why); });
        }
        auto cert = std::make_unique<TokenCertificate>(session, &prompt);
        const TokenStatus opened = cert->loadFromSmartcard(found.serialNumber());
        if (opened == TokenStatus::Expired)
            return refuse([&] { return stopToken(input, opened, MensagensAssinar::vencido()); });
        if (opened != TokenStatus::Ok)
            return refuse([&] { return stopToken(input, opened, MensagensAssinar::senha()); });
        if (!doc->setSigningCert(*cert))
            return refuse([&] {
                return stop(input, MensagensAssinar::configurar(),
                            motivoDeErroExterno(doc->lastError()));
            });
        doc->setSignaturePolicy(policy);
        doc->setTimestampRoom(timestampRoom);

        // An output never replaces a listed input, nor what another input of this run wrote
        // (or is writing).
        if (!entradaSubstituida(output, files).isEmpty())
            return refuse([&] {
                return stop(output, MensagensAssinar::assinar(), motivoSaidaIgualEntrada(output));
            });
        const QString key = identity(output);
        bool taken = written.contains(key) && written[key] != identity(input);
        for (const InFlight& f : inFlight)
            taken = taken || (f.key == key && identity(f.input) != identity(input));
        if (taken)
            return refuse([&] {
                return stop(output, MensagensAssinar::assinar(),
                            QStringLiteral("outro arquivo da lista já gerou o arquivo de "
                                           "destino ") +
                                output);
            });
        if (!doc->prepareSignature(stamp, output)) {
            return refuse([&] {
                return stop(output, MensagensAssinar::assinar(),
                            noSpaceLeft(QFileInfo(output).absolutePath())
                                ? motivoSemEspaco()
                                : motivoDocumento(input, doc->lastError()));
            });
        }
        InFlight next;
        next.index = i;
        next.input = input;
        next.output = output;
        next.key = key;
        next.cert = std::move(cert);
        next.finished = finishLater(doc.get(), next.extendFailure.get());
        next.doc = std::move(doc);
        inFlight.push_back(std::move(next));
        // Settle what is done, in order; wait only when too many are in flight.
        while (!inFlight.empty() && (inFlight.size() > depth ||
                                     inFlight.front().finished.wait_for(std::chrono::seconds(0)) ==
                                         std::future_status::ready))
            if (!settleOldest())
                return report;
    }
    if (!settleAll())
        return report;
    return report;
}
