#pragma once
// Verify signatures: the job that checks every signature of the listed PDF files and fills the
// two result tables (files, signatures) that the verification report reads.

#include "jobs/Job.h"
#include "jobs/StartCheck.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// One verified file, in job-list order.
struct TDadosArquivo
{
    int ID = 0;            // position of the file in the job list, from 0
    QString NomeArquivo;   // the file's path, whole
    bool Assinado = false; // it holds at least one signature
    int Quantidade = 0;    // number of signatures
    QString Falha;         // why the file could not be read (empty when it was read)
};

// One signature, over all files in order.
struct TDadosAssinatura
{
    int ID = 0;            // running number over the whole pass, from 0
    int ID_Arquivo = 0;    // ID of the file that holds it
    bool Valido = false;   // the verification's "validated"
    QString Nomeassinador; // JSON text form of "/Name" (with its quotes), or empty
    QString Tipo;          // "Q" when the dictionary has "/Name", else "A"
    QString DataHora;      // JSON text form of "/M", or empty when the dictionary has none
    QString Motivo;        // why it is not valid (Portuguese), empty when valid
};

// A row of the signature table: the record with the date formatted by FormataData.
struct TLinhaAssinatura
{
    int ID = 0;
    int ID_Arquivo = 0;
    bool Valido = false;
    QString NomeAssinador;
    QString Tipo;
    QString DataHora;
    QString Motivo;
};

// The two result tables of a pass (clntdtstArquivos, clntdtstArquivosAssinaturas).
struct TabelasVerificacao
{
    QList<TDadosArquivo> clntdtstArquivos;
    QList<TLinhaAssinatura> clntdtstArquivosAssinaturas;

    // The signature rows of one file: the table seen through the filter "ID_Arquivo =" + id.
    QList<TLinhaAssinatura> assinaturasDoArquivo(int idArquivo) const;
};

// The shown form of a stored "/M" text: characters 10-11, "/", 8-9, "/", 4-7, " ", 12-13,
// ":", 14-15, ":", 16-17, " Fuso:", 18-20 (positions from 1); positions past the end give
// empty or shorter parts. "\"D:20240315143022-03'00'\"" gives "15/03/2024 14:30:22 Fuso:-03".
QString FormataData(const QString& strData);

// The JSON text form of a value: a string with its double quotes and JSON escapes.
QString textoJson(const QJsonValue& value);

// The start's first check: at least one file listed ("Aviso", "Informe um ou mais arquivos
// PDFs para serem verificados !").
std::optional<Refusal> validarVerificar(const QStringList& files);

// Builds the tables from the gathered records: every file row as gathered, every signature
// row with its date through FormataData.
TabelasVerificacao preencherTabelas(const QList<TDadosArquivo>& arquivos,
                                    const QList<TDadosAssinatura>& assinaturas);

// "Processamento concluído.\nClique em OK para visualizar o relatório com o resultado da
// verificação"
QString mensagemFimVerificacao();

class TVerificarAssinaturas : public Job
{
    Q_OBJECT
public:
    // `tabelas` belongs to the front end (the main window's tables) and outlives the job: the
    // job replaces it on the front end's thread when the pass ends, also after an error.
    // `FinalizarThread` runs on that thread once the job's thread has ended (it delivers the
    // report); it may be empty.
    TVerificarAssinaturas(JobHost& host, QStringList files, TabelasVerificacao& tabelas,
                          std::function<void()> FinalizarThread = {},
                          QObject* hostContext = nullptr);

    // The work method: verifies every signature of `files` into the two record lists. A file
    // that cannot be read is listed unsigned with its reason in Falha; a signature without
    // "/M" or "/Name" gives empty fields and the pass goes on.
    void Verificar(JobUi& ui, const QStringList& files);

    // The records of the last pass (valid after the thread has finished).
    const QList<TDadosArquivo>& arquivos() const { return arquivos_; }
    const QList<TDadosAssinatura>& assinaturas() const { return assinaturas_; }

protected:
    JobReport work(JobUi& ui) override;

private:
    QStringList files_;
    TabelasVerificacao& tabelas_;
    QList<TDadosArquivo> arquivos_;
    QList<TDadosAssinatura> assinaturas_;
};
