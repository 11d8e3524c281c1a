/*
 * Runs a signature-verification pass and turns its results into the two tables the report reads.
 * work drives Verificar, which loads the trust store once and calls verificarArquivo for each file
 * until the list ends or a cancel is seen. Each file appends one TDadosArquivo and its signatures
 * through dadosAssinatura, numbered by a counter that runs across all files. A guard object in
 * work passes the gathered records through preencherTabelas and moves the result into the front
 * end's tables on the host thread whenever work is left, by return or by exception.
 */
#include "core/jobs/untVerificarAssinaturas.h"

#include "core/verification/SignatureVerifier.h"

#include <QCoreApplication>

#include <cstdlib>

QList<TLinhaAssinatura> TabelasVerificacao::assinaturasDoArquivo(int idArquivo) const
{
    QList<TLinhaAssinatura> rows;
    // A linear scan that keeps the table's order; an id with no rows gives an empty list.
    for (const auto& row : clntdtstArquivosAssinaturas)
        if (row.ID_Arquivo == idArquivo)
            rows << row;
    return rows;
}

TDadosAssinatura dadosAssinatura(int id, int idArquivo, const SignatureResult& resultado)
{
    TDadosAssinatura a;
    a.ID = id;
    a.ID_Arquivo = idArquivo;
    a.Valido = resultado.status == SignatureStatus::Valid;
    a.Nomeassinador = resultado.certificate.holder;
    // The document time-stamp test comes first, so a verdict that is both a document time-stamp
    // and qualified still gets "T".
    a.Tipo = resultado.isDocumentTimestamp ? QStringLiteral("T")
             : resultado.qualified         ? QStringLiteral("Q")
                                           : QStringLiteral("A");
    // Without a proof of existence the date shown is the one the signer claims (said so).
    a.DataHora = resultado.signingTime.isValid() ? resultado.signingTime : resultado.declaredTime;
    // A valid verdict keeps no reason, even when the verifier gave one.
    a.Motivo = a.Valido ? QString() : resultado.reason;
    a.Resultado = resultado;
    return a;
}

QString textoDataHora(const QDateTime& t, const QTimeZone& zone)
{
    if (!t.isValid())
        return QStringLiteral("sem data");
    const QDateTime local = t.toTimeZone(zone);
    // The offset is in seconds: for -10800, minutes is 180 and the text ends "(UTC−03:00)"; for
    // +19800, minutes is 330 and it ends "(UTC+05:30)".
    const int offset = local.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    const QChar sign = offset < 0 ? QChar(0x2212) : QLatin1Char('+');
    return local.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) +
           QStringLiteral(" (UTC%1%2:%3)")
               .arg(sign)
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString dataHoraIso(const QDateTime& t, const QTimeZone& zone)
{
    if (!t.isValid())
        return {};
    // No offset text is built here; the ISO form of the converted time carries the zone's offset.
    return t.toTimeZone(zone).toString(Qt::ISODate);
}

std::optional<VerifyRequest::Refused> VerifyRequest::validate() const
{
    const QString aviso = QStringLiteral("Aviso");
    // An empty path means no report and passes; the suffix test ignores case, so "x.PDF" is
    // accepted.
    if (!reportPath.isEmpty() && !reportPath.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        return Refused{Problem::ReportNotPdf,
                       {aviso, QStringLiteral("O relatório deve ser um arquivo .pdf.")}};
    // Roots are tried in list order and the first one that cannot be read ends validation with the
    // reader's own error text.
    for (const QString& root : extraRoots) {
        QString erro;
        if (!TrustedRoots::read(root, &erro))
            return Refused{Problem::UnusableRoot,
                           {aviso, QStringLiteral("O arquivo:") + root +
                                       QStringLiteral(" não pode ser usado como certificado "
                                                      "raiz: ") +
                                       erro}};
    }
    // The file list is checked last, so an empty list with a bad report path is refused for the
    // path.
    if (files.isEmpty())
        return Refused{
            Problem::NoFiles,
            {aviso, QStringLiteral("Informe um ou mais arquivos PDFs para serem verificados !")}};
    return std::nullopt;
}

TabelasVerificacao preencherTabelas(const QList<TDadosArquivo>& arquivos,
                                    const QList<TDadosAssinatura>& assinaturas)
{
    TabelasVerificacao t;
    t.clntdtstArquivos = arquivos;
    // Each date becomes text here in the system time zone, the default of textoDataHora.
    for (const auto& a : assinaturas)
        t.clntdtstArquivosAssinaturas << TLinhaAssinatura{
            a.ID,     a.ID_Arquivo, a.Valido, a.Nomeassinador, a.Tipo, textoDataHora(a.DataHora),
            a.Motivo, a.Resultado};
    return t;
}

TVerificarAssinaturas::TVerificarAssinaturas(JobHost& host, QStringList files,
                                             TabelasVerificacao& tabelas,
                                             std::function<void()> FinalizarThread,
                                             QObject* hostContext, TrustAnchors anchors,
                                             VerificationOptions options)
    : Job(host, hostContext), files_(std::move(files)), tabelas_(tabelas),
      anchors_(std::move(anchors)), options_(options)
{
    // With no callback nothing is connected. Without a host context the lambda is bound to the
    // application object, so it still runs on the application's thread.
    if (FinalizarThread) {
        // After a cancel the report shows the files verified before it, when there are any.
        QObject* context = hostContext ? hostContext : QCoreApplication::instance();
        connect(
            this, &QThread::finished, context,
            [&tabelas, f = std::move(FinalizarThread)] {
                // `tabelas` is captured by reference, which relies on the front end's tables
                // outliving the job.
                if (!tabelas.clntdtstArquivos.isEmpty())
                    f();
            },
            Qt::QueuedConnection);
    }
}

JobReport TVerificarAssinaturas::work(JobUi& ui)
{
    JobReport report;
    // The tables receive what was gathered, also when the pass ends through an error.
    struct FillTables
    {
        TVerificarAssinaturas& job;
        JobUi& ui;
        // The destructor runs on every exit from work, including an exception thrown out of
        // Verificar, so partial results still reach the tables.
        ~FillTables()
        {
            TabelasVerificacao t = preencherTabelas(job.arquivos_, job.assinaturas_);
            ui.onHostThread([&] { job.tabelas_ = std::move(t); });
        }
    } fill{*this, ui};
    Verificar(ui, files_);
    // One file row is added per file started, so fewer rows than files means the loop stopped on a
    // cancel. With 5 files and 2 rows, mid(2) names the last 3 as pending.
    if (arquivos_.size() < files_.size()) {
        report.stop.kind = JobStop::Kind::Cancelled;
        report.stop.pending = files_.mid(arquivos_.size());
    }
    return report;
}

void TVerificarAssinaturas::Verificar(JobUi& ui, const QStringList& files)
{
    ui.setDescricao(QStringLiteral("Verificando assinaturas digitais nos arquivos informados."));
    ui.setGaugeMax(int(files.size()));
    ui.setGaugePos(0);
    // Clearing makes a repeated pass start with empty lists.
    arquivos_.clear();
    assinaturas_.clear();
    // Shared by every file so that signature IDs are unique over the whole pass: file 0 with 2
    // signatures uses 0 and 1, and file 1 starts at 2.
    int contador = 0;
    // One reading of the anchors (the system store is large) for every file of the pass.
    const std::shared_ptr<const TrustStore> trust = TrustStore::load(anchors_);
    // The cancel flag is read only before each file; a file already started is always finished.
    for (int i = 0; i < files.size() && !ui.cancelado(); ++i) {
        // The row is appended before it is filled so that last() is the row to fill and the row
        // count equals the files started.
        arquivos_.append(TDadosArquivo{});
        verificarArquivo(i, files[i], trust, arquivos_.last(), assinaturas_, contador, options_);
    }
}

void TVerificarAssinaturas::verificarArquivo(int id, const QString& path,
                                             const std::shared_ptr<const TrustStore>& trust,
                                             TDadosArquivo& arquivo,
                                             QList<TDadosAssinatura>& assinaturas, int& contador,
                                             const VerificationOptions& options)
{
    const SignatureVerifier pdf(path, trust, options);
    arquivo.ID = id;
    arquivo.NomeArquivo = path;
    // The failure text is stored as given and the signature count is still read afterwards.
    arquivo.Falha = pdf.loadFailure();
    const int n = pdf.numSignatures();
    arquivo.Assinado = n > 0;
    arquivo.Quantidade = n;
    for (int s = 0; s < n; ++s)
        assinaturas.append(dadosAssinatura(contador++, id, pdf.result(s)));
}
