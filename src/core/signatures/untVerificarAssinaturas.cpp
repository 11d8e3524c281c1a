#include "untVerificarAssinaturas.h"

#include "SignatureVerifier.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QList<TLinhaAssinatura> TabelasVerificacao::assinaturasDoArquivo(int idArquivo) const
{
    QList<TLinhaAssinatura> rows;
    for (const auto& row : clntdtstArquivosAssinaturas)
        if (row.ID_Arquivo == idArquivo)
            rows << row;
    return rows;
}

QString FormataData(const QString& strData)
{
    // Characters `from` to `to`, counted from 1, as far as the text reaches.
    const auto part = [&](int from, int to) { return strData.mid(from - 1, to - from + 1); };
    return part(10, 11) + "/" + part(8, 9) + "/" + part(4, 7) + " " + part(12, 13) + ":" +
           part(14, 15) + ":" + part(16, 17) + " Fuso:" + part(18, 20);
}

QString textoJson(const QJsonValue& value)
{
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

std::optional<Refusal> validarVerificar(const QStringList& files)
{
    if (files.isEmpty())
        return Refusal{QStringLiteral("Aviso"),
                       QStringLiteral("Informe um ou mais arquivos PDFs para serem verificados !")};
    return std::nullopt;
}

TabelasVerificacao preencherTabelas(const QList<TDadosArquivo>& arquivos,
                                    const QList<TDadosAssinatura>& assinaturas)
{
    TabelasVerificacao t;
    t.clntdtstArquivos = arquivos;
    for (const auto& a : assinaturas)
        t.clntdtstArquivosAssinaturas << TLinhaAssinatura{
            a.ID, a.ID_Arquivo, a.Valido, a.Nomeassinador, a.Tipo, FormataData(a.DataHora), a.Motivo};
    return t;
}

QString mensagemFimVerificacao()
{
    return QStringLiteral("Processamento concluído.\nClique em OK para visualizar o relatório "
                          "com o resultado da verificação");
}

TVerificarAssinaturas::TVerificarAssinaturas(JobHost& host, QStringList files,
                                             TabelasVerificacao& tabelas,
                                             std::function<void()> FinalizarThread,
                                             QObject* hostContext)
    : Job(host, hostContext), files_(std::move(files)), tabelas_(tabelas)
{
    if (FinalizarThread) {
        QObject* context = hostContext ? hostContext : QCoreApplication::instance();
        connect(this, &QThread::finished, context, std::move(FinalizarThread),
                Qt::QueuedConnection);
    }
}

JobReport TVerificarAssinaturas::work(JobUi& ui)
{
    JobReport report;
    report.customSuccessText = mensagemFimVerificacao();
    // The tables receive what was gathered, also when the pass ends through an error.
    struct FillTables
    {
        TVerificarAssinaturas& job;
        JobUi& ui;
        ~FillTables()
        {
            TabelasVerificacao t = preencherTabelas(job.arquivos_, job.assinaturas_);
            ui.onHostThread([&] { job.tabelas_ = std::move(t); });
        }
    } fill{*this, ui};
    Verificar(ui, files_);
    return report;
}

void TVerificarAssinaturas::Verificar(JobUi& ui, const QStringList& files)
{
    ui.setDescricao(QStringLiteral("Verificando assinaturas digitais nos arquivos informados."));
    ui.setGaugeMax(int(files.size()));
    ui.setGaugePos(0);
    arquivos_.clear();
    assinaturas_.clear();
    int contador = 0;
    for (int i = 0; i < files.size(); ++i) {
        arquivos_.append(TDadosArquivo{});
        TDadosArquivo& arquivo = arquivos_.last();
        const SignatureVerifier pdf(files[i]);
        const int n = pdf.numSignatures();
        arquivo.ID = i;
        arquivo.NomeArquivo = files[i];
        arquivo.Falha = pdf.loadFailure();
        if (n == 0) {
            arquivo.Assinado = false;
            continue;
        }
        arquivo.Assinado = true;
        arquivo.Quantidade = n;
        for (int s = 0; s < n; ++s) {
            const QJsonObject result = pdf.verifySignature(s);
            TDadosAssinatura assinatura;
            assinatura.ID = contador;
            assinatura.ID_Arquivo = i;
            assinatura.Valido = result.value(QStringLiteral("validated")).toBool();
            assinatura.Motivo = result.value(QStringLiteral("invalidReason")).toString();
            const QJsonObject dictionary =
                result.value(QStringLiteral("signatureDictionary")).toObject();
            if (dictionary.contains(QStringLiteral("/Name"))) {
                assinatura.Nomeassinador = textoJson(dictionary.value(QStringLiteral("/Name")));
                assinatura.Tipo = QStringLiteral("Q");
            } else {
                assinatura.Tipo = QStringLiteral("A");
            }
            if (dictionary.contains(QStringLiteral("/M")))
                assinatura.DataHora = textoJson(dictionary.value(QStringLiteral("/M")));
            assinaturas_.append(assinatura);
            ++contador;
        }
    }
}
