#pragma once
// Verify signatures: the job that checks every signature of the listed PDF files and fills the
// two result tables (files, signatures) that the verification report reads.

#include "core/jobs/Job.h"
#include "core/jobs/JobSupport.h"
#include "core/settings/TrustedRoots.h"
#include "core/verification/OnlineValidation.h"
#include "core/verification/SignatureResult.h"
#include "core/verification/TrustAnchors.h"
#include "core/verification/TrustStore.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <functional>
#include <memory>
#include <optional>

// One verified file, in job-list order.
struct TDadosArquivo
{
    int ID = 0;            // position of the file in the job list, from 0
    QString NomeArquivo;   // the file's path, whole
    bool Assinado = false; // it holds at least one signature
    int Quantidade = 0;    // number of signatures
    QString Falha;         // why the file could not be read (empty when it was read); such a
                           // file is neither signed nor unsigned

    bool lido() const { return Falha.isEmpty(); }
};

// One signature, over all files in order: the verifier's verdict and the fields the report
// and the command line show.
struct TDadosAssinatura
{
    int ID = 0;                // running number over the whole pass, from 0
    int ID_Arquivo = 0;        // ID of the file that holds it
    bool Valido = false;       // true only for the verdict "SIM" (valid)
    QString Nomeassinador;     // the signer: the certificate's holder, or empty when none was read
    QString Tipo;              // "Q" only for a qualified signature, "T" for a document
                               // time-stamp, "A" for every other
    QDateTime DataHora;        // the time a time-stamp proves, else the one the signer claims
                               // (/M, signing-time); invalid when it has neither
    QString Motivo;            // why it is not valid (Portuguese), empty when valid
    SignatureResult Resultado; // the whole verdict
};

// A row of the signature table: the record with its date as shown (textoDataHora).
struct TLinhaAssinatura
{
    int ID = 0;
    int ID_Arquivo = 0;
    bool Valido = false;
    QString NomeAssinador;
    QString Tipo;
    QString DataHora;
    QString Motivo;
    SignatureResult Resultado;
};

// The two result tables of a pass (clntdtstArquivos, clntdtstArquivosAssinaturas).
struct TabelasVerificacao
{
    QList<TDadosArquivo> clntdtstArquivos;
    QList<TLinhaAssinatura> clntdtstArquivosAssinaturas;

    // The signature rows of one file: the table seen through the filter "ID_Arquivo =" + id.
    QList<TLinhaAssinatura> assinaturasDoArquivo(int idArquivo) const;
};

// The record of signature `id` of file `idArquivo` from the verifier's verdict. The type is
// "Q" only when the verdict says qualified (a trusted chain with an ICP-Brasil policy); a
// /Name in the signature dictionary, whatever it says, never makes a signature qualified.
TDadosAssinatura dadosAssinatura(int id, int idArquivo, const SignatureResult& resultado);

// A signing time as the report and the command line show it: local time (in `zone`) with its
// offset, "13/12/2026 10:15:00 (UTC−03:00)" (a true minus sign); "sem data" when `t` is
// invalid.
QString textoDataHora(const QDateTime& t, const QTimeZone& zone = QTimeZone::systemTimeZone());

// The same instant in ISO 8601 with its offset in `zone` ("2026-12-13T10:15:00-03:00"); empty
// when `t` is invalid.
QString dataHoraIso(const QDateTime& t, const QTimeZone& zone = QTimeZone::systemTimeZone());

// What a verification pass is asked to do. The window's verify tab and zolvane-cli verificar
// fill the same request and ask the same validate() before starting.
struct VerifyRequest
{
    QStringList files;      // the PDF files, in the list's order
    QStringList extraRoots; // certificate files trusted for this pass besides the system
                            // store and the user's roots folder (absolute paths)
    QString reportPath;     // where the report is written as a PDF file; empty: nowhere
    // Shipped groups of roots not trusted in this pass (the settings window's "ICP-Brasil" and
    // "gov.br"; the command line trusts both).
    QStringList disabledGroups;
    // Whether the missing issuers and the revocation status are fetched over the network.
    VerificationOptions options;

    // Which rule refused the start.
    enum class Problem
    {
        ReportNotPdf, // the report path does not end in ".pdf"
        UnusableRoot, // an extra root cannot be read as a certificate
        NoFiles,      // no file listed
    };
    struct Refused
    {
        Problem problem;
        Refusal refusal;
    };

    // The refusals, in this order: a report path that is not a .pdf file ("O relatório deve
    // ser um arquivo .pdf."); the first extra root that is not a certificate ("O arquivo:" +
    // path + " não pode ser usado como certificado raiz: " + why); no file listed ("Aviso",
    // "Informe um ou mais arquivos PDFs para serem verificados !").
    std::optional<Refused> validate() const;

    // The anchors of the pass: the system store, the shipped groups not disabled, the user's
    // roots folder and the extra roots.
    TrustAnchors anchors() const { return TrustedRoots::anchors(extraRoots, disabledGroups); }
};

// Builds the tables from the gathered records: every file row as gathered, every signature
// row with its date through textoDataHora.
TabelasVerificacao preencherTabelas(const QList<TDadosArquivo>& arquivos,
                                    const QList<TDadosAssinatura>& assinaturas);

class TVerificarAssinaturas : public Job
{
    Q_OBJECT
public:
    // `tabelas` belongs to the front end (the main window's tables) and outlives the job: the
    // job replaces it on the front end's thread when the pass ends, also after an error.
    // `FinalizarThread` runs on that thread once the job's thread has ended (it delivers the
    // report), unless a cancel came before any file was verified; it may be empty. A cancel
    // is seen between files: the tables hold the files verified before it and the report's
    // stop names the others. Every signature of the pass is judged against `anchors`.
    TVerificarAssinaturas(JobHost& host, QStringList files, TabelasVerificacao& tabelas,
                          std::function<void()> FinalizarThread = {},
                          QObject* hostContext = nullptr,
                          TrustAnchors anchors = TrustedRoots::anchors(),
                          VerificationOptions options = {});

    // The work method: verifies every signature of `files` into the two record lists. A file
    // that cannot be read (damaged, missing, locked by a password) is listed with its reason
    // in Falha and no signatures, and the pass goes on with the next file; a signature without
    // a date or a certificate gives empty fields and the pass goes on.
    void Verificar(JobUi& ui, const QStringList& files);

    // The records of one file, as the pass makes them: `arquivo` filled, the signatures
    // appended to `assinaturas` numbered from `contador` (advanced past them), trust judged
    // against `trust` (the pass's anchors, read once for all its files), online only when
    // `options` say so.
    static void verificarArquivo(int id, const QString& path,
                                 const std::shared_ptr<const TrustStore>& trust,
                                 TDadosArquivo& arquivo, QList<TDadosAssinatura>& assinaturas,
                                 int& contador, const VerificationOptions& options = {});

    // The records of the last pass (valid after the thread has finished).
    const QList<TDadosArquivo>& arquivos() const { return arquivos_; }
    const QList<TDadosAssinatura>& assinaturas() const { return assinaturas_; }

protected:
    JobReport work(JobUi& ui) override;

private:
    QStringList files_;
    TabelasVerificacao& tabelas_;
    TrustAnchors anchors_;
    VerificationOptions options_;
    QList<TDadosArquivo> arquivos_;
    QList<TDadosAssinatura> assinaturas_;
};
