#include "core/jobs/untDividir.h"

#include "core/ghostscript/PdfA.h"
#include "core/jobs/FailureReasons.h"
#include "core/jobs/GhostscriptJobSupport.h"
#include "core/jobs/JobSupport.h"
#include "core/jobs/OutputNames.h"
#include "core/pdf/PdfInspection.h"
#include "core/platform/AppPaths.h"
#include "core/platform/FileOps.h"
#include "core/platform/RunFolder.h"
#include "core/platform/SafeOutput.h"
#include "core/split/PageRun.h"
#include "core/split/PartWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <utility>
#include <vector>

std::optional<Refusal> SplitRequest::validate(CampoDividir* foco) const
{
    const auto recusa = [&](CampoDividir campo, const QString& titulo, const QString& texto) {
        if (foco)
            *foco = campo;
        return std::optional<Refusal>(Refusal{titulo, texto});
    };
    const QString aviso = QStringLiteral("Aviso");
    if (inputFile.trimmed().isEmpty())
        return recusa(CampoDividir::Arquivo, aviso, QStringLiteral("Informe o arquivo PDF !"));
    if (outDrct.trimmed().isEmpty())
        return recusa(CampoDividir::Diretorio, aviso,
                      QStringLiteral("Informe o diretório (pasta) para os arquivos PDFs a serem "
                                     "gerados !"));
    if (modo == Modo::Tamanho) {
        if (!tamanho)
            return recusa(CampoDividir::Tamanho, aviso,
                          QStringLiteral("Informe o tamanho final máximo para cada arquivo "
                                         "gerado !"));
        if (*tamanho <= 0)
            return recusa(CampoDividir::Tamanho, aviso,
                          QStringLiteral("Informe um valor válido para o tamanho final máximo "
                                         "para cada arquivo a ser gerado !"));
        const QFileInfo fi(inputFile);
        if (!fi.isFile() || !fi.isReadable())
            return recusa(CampoDividir::Arquivo, QStringLiteral("ALERTA"),
                          damagedListMessage(inputFile));
        if (fi.size() <= limiteBytes(*tamanho))
            return recusa(CampoDividir::Arquivo, aviso,
                          QStringLiteral("Atenção! O tamanho atual do arquivo informado para "
                                         "divisão é igual ou menor ao informado para o TAMANHO "
                                         "MÁXIMO !"));
    } else if (modopaginas != kParesImpares && paginasporarquivo.value_or(0) < 1) {
        return recusa(CampoDividir::Paginas, aviso,
                      QStringLiteral("Informe a quantidade de páginas por arquivo !"));
    }
    if (auto r = recusaPastaSemPermissao(outDrct))
        return recusa(CampoDividir::Diretorio, r->title, r->text);
    return std::nullopt;
}

QStringList SplitRequest::partesExistentes(int n) const
{
    const QString pasta = AppPaths::withTrailingSeparator(outDrct);
    const int paginas = inspectPdf(inputFile).pages;
    QStringList nomes;
    if (modo == Modo::Paginas && modopaginas == kParesImpares) {
        nomes << nomeParte(pasta, inputFile, TipoParte::Impares)
              << nomeParte(pasta, inputFile, TipoParte::Pares);
        if (paginas == 1)
            nomes.removeLast(); // no even part
    } else if (modo == Modo::Paginas && paginas > 0) {
        const int porParte =
            modopaginas == kCadaPagina ? 1 : qMax(1, paginasporarquivo.value_or(1));
        for (int parte = 1; parte <= (paginas + porParte - 1) / porParte; ++parte)
            nomes << nomeParte(pasta, inputFile, TipoParte::Numerada, parte);
    } else {
        const QString base =
            QRegularExpression::escape(AppPaths::baseName(inputFile) + QStringLiteral("-Parte"));
        return existentesNaPasta(
            pasta, QRegularExpression(QLatin1Char('^') + base + QStringLiteral("[0-9]+") +
                                      padraoNumero(n) + QStringLiteral("\\.pdf$")));
    }
    for (QString& nome : nomes)
        nome = nomeNumerado(nome, n);
    return existentes(nomes);
}

TDividir::TDividir(JobHost& host, SplitRequest request, QObject* hostContext)
    : Job(host, hostContext), request_(std::move(request))
{
}

JobReport TDividir::work(JobUi& ui)
{
    return DividePdf(ui, request_.outDrct, request_.inputFile, request_.diretorio, request_.pdfa,
                     request_.modo == SplitRequest::Modo::Paginas);
}

void TDividir::cleanup()
{
    if (request_.apagarPaginasAoFinal)
        apagarPaginas(request_.diretorio);
}

void TDividir::apagarPaginas(const QString& diretorio)
{
    if (chave_.isEmpty())
        return;
    const QDir dir(diretorio);
    for (const auto& name :
         dir.entryList(QStringList{QStringLiteral("Temp") + chave_ + QLatin1Char('*')},
                       QDir::Files | QDir::Hidden | QDir::CaseSensitive))
        QFile::remove(dir.filePath(name));
}

namespace {

// One part of the run: where it goes, where it is written first and how the writing went.
struct Parte
{
    ParteDividir plano;
    QString nome;        // the part's final name
    QString nomeStaging; // where it is written
    bool igualEntrada = false;
    PartResult saida;
};

// Removes the page run's files that are no page files (its range files, what a failed run left)
// when the job leaves; the page files stay for the work folder's emptying.
class ArquivosDaFaixa
{
public:
    ArquivosDaFaixa(const QString& diretorio, const QString& chave)
        : dir_(diretorio), mascara_(QStringLiteral("Temp") + chave + QStringLiteral("-*"))
    {
    }
    ~ArquivosDaFaixa()
    {
        for (const auto& name : dir_.entryList({mascara_}, QDir::Files | QDir::Hidden))
            QFile::remove(dir_.filePath(name));
    }
    ArquivosDaFaixa(const ArquivosDaFaixa&) = delete;
    ArquivosDaFaixa& operator=(const ArquivosDaFaixa&) = delete;

private:
    QDir dir_;
    QString mascara_;
};

} // namespace

JobReport TDividir::DividePdf(JobUi& ui, const QString& outDrct, const QString& inputFile,
                              const QString& diretorio, bool pdfa, bool porpagina)
{
    // A folder typed without its separator still gets the parts inside it.
    const QString pasta = AppPaths::withTrailingSeparator(outDrct);
    const QString entrada = QFileInfo(inputFile).absoluteFilePath();
    JobReport report;
    report.outputFolder = AppPaths::folderPart(pasta);

    ui.setDescricao(QStringLiteral("Dividindo o arquivo."));
    ui.setGaugeMax(100);
    ui.setGaugePos(10);

    // A locked input must never reach Ghostscript: a wrong password crashes it. The input is
    // opened once: its state, its pages and, when it does not start as a PDF, the copy
    // Ghostscript reads.
    LockedInputs abertos(request_.senhas);
    GhostscriptInputs gsInputs;
    const GsInput in = gsInputs.open(abertos.readable(entrada));
    const PdfInfo& info = in.info;
    if (!in.ok()) {
        report.fail(inputFile, in.reason);
        ui.setGaugePos(100);
        return report;
    }
    if (!QFileInfo(pasta).isDir()) {
        report.fail(pasta, QStringLiteral("não foi possível gravar o arquivo de destino"));
        ui.setGaugePos(100);
        return report;
    }
    QDir().mkpath(diretorio);

    // A key whose page files already exist (an earlier run's) is drawn again.
    const QString mascara = QStringLiteral("Temp%1*");
    do {
        chave_ = GeraKey();
    } while (ContaArquivo(diretorio + QLatin1Char('/'), mascara.arg(chave_)) > 0);

    const auto cancelado = [&] {
        apagarPaginas(diretorio);
        pararCancelado(report, {inputFile});
        return report;
    };
    if (ui.cancelado())
        return cancelado();
    ui.setGaugePos(15);
    ui.setGaugePos(20);

    QTemporaryDir defDir;
    const QString def = pdfa ? writePdfaDefinition(defDir.path()) : QString();
    if (pdfa && def.isEmpty()) {
        report.fail(inputFile, QStringLiteral("não foi possível preparar a conversão para PDF/A"));
        return report;
    }
    // Parts are written into a hidden folder beside their place and moved in once all are
    // written, the last part first: a run killed on the way leaves no set of parts that looks
    // complete (a set without its first part does not).
    const StagedFolder staging(pasta + QStringLiteral(".zolvane-dividir-"));
    if (!staging.isValid()) {
        report.fail(pasta, QStringLiteral("não foi possível gravar o arquivo de destino"));
        return report;
    }
    const QString pastaStaging = AppPaths::withTrailingSeparator(staging.path());

    // Step 1, every page into a file of its own. The gauge follows the page files as
    // Ghostscript writes them, only forward.
    int posicao = 20;
    PageRunRequest pedido;
    pedido.inputFile = in.gsFile;
    pedido.pages = info.pages;
    pedido.diretorio = diretorio;
    pedido.chave = chave_;
    pedido.senhaFicticia = !info.encrypted;
    pedido.pdfaDefinition = def;
    pedido.cancel = &ui.cancelFlag();
    pedido.started = [&] { ui.setGaugePos(posicao = 30); };
    pedido.pagesWritten = [&](int paginas) {
        const int p = posicaoNoTrecho(30, 95, paginas, info.pages);
        if (p > posicao)
            ui.setGaugePos(posicao = p);
    };
    const ArquivosDaFaixa faixas(diretorio, chave_);
    PartWriter escritor([&](int p) { return arquivoPagina(diretorio, chave_, p); });
    const PageRunResult passo1 = runPageFiles(pedido, escritor);
    // The page files (the range files of a PDF/A run are not counted).
    const int N = passo1.pageFiles;
    if (passo1.cancelled || ui.cancelado())
        return cancelado();
    // Parts put together from an incomplete set of pages would silently lose pages.
    if (info.pages == 0 || !passo1.complete(info.pages)) {
        QString motivo =
            noSpaceLeft(diretorio) ? motivoSemEspaco() : motivoDeErroExterno(passo1.firstError);
        if (motivo.isEmpty())
            motivo = passo1.pageFiles == 0 ? QStringLiteral("nenhuma página foi gerada")
                                           : QStringLiteral("foram geradas %1 de %2 páginas")
                                                 .arg(passo1.pageFiles)
                                                 .arg(info.pages);
        report.fail(inputFile, motivo);
        apagarPaginas(diretorio);
        return report;
    }
    for (int p : {40, 50})
        if (posicao < p)
            ui.setGaugePos(posicao = p);
    ui.setGaugePos(100);

    // Step 2, the parts. The gauge counts the pages put into parts.
    ui.setDescricao(QStringLiteral("Unindo os arquivos gerados."));
    ui.setGaugeMax(N);
    ui.setGaugePos(0);
    std::vector<Parte> partes;
    int paginasProntas = 0;
    // Writes `plano` as the next part (or again, when it is the last one written).
    const auto escrever = [&](const ParteDividir& plano, bool denovo) -> Parte& {
        if (!denovo) {
            Parte nova;
            nova.nome = nomeNumerado(nomeParte(pasta, inputFile, plano.tipo, plano.numero),
                                     request_.numeroConjunto);
            nova.igualEntrada = sameFile(nova.nome, entrada);
            nova.nomeStaging = pastaStaging + QFileInfo(nova.nome).fileName();
            partes.push_back(std::move(nova));
        }
        Parte& parte = partes.back();
        parte.plano = plano;
        if (!parte.igualEntrada)
            parte.saida = escritor.write(plano.paginas, parte.nomeStaging);
        return parte;
    };
    const auto avancar = [&](const ParteDividir& plano) {
        paginasProntas += int(plano.paginas.size());
        ui.setGaugePos(qMin(paginasProntas, N));
    };

    int paginaAcimaDoLimite = 0;
    if (!porpagina) {
        std::vector<qint64> tamanhos;
        tamanhos.reserve(size_t(N));
        for (int p = 1; p <= N; ++p) {
            const QString arquivo = arquivoPagina(diretorio, chave_, p);
            tamanhos.push_back(tamanhoPagina_ ? tamanhoPagina_(arquivo)
                                              : QFileInfo(arquivo).size());
        }
        const qint64 limite = limiteBytes(request_.tamanho.value_or(0));
        const PlanoDividir previsto = agruparPorTamanho(tamanhos, limite);
        paginaAcimaDoLimite = previsto.paginaAcimaDoLimite;
        // The pages the plan puts into parts. Each part is planned on the page files' sizes,
        // then weighed as written: a part above the limit gives its last pages to the next part
        // and is written again.
        const int fim = previsto.partes.empty() ? 0 : previsto.partes.back().paginas.back();
        tamanhos.resize(size_t(fim));
        for (int inicio = 1, numero = 1; inicio <= fim; ++numero) {
            if (ui.cancelado())
                return cancelado();
            int n = paginasQueCabem(tamanhos, inicio, limite);
            ParteDividir plano;
            plano.numero = numero;
            for (bool denovo = false; n > 0; denovo = true) {
                plano.paginas.clear();
                for (int p = inicio; p < inicio + n; ++p)
                    plano.paginas.push_back(p);
                const Parte& parte = escrever(plano, denovo);
                if (!parte.saida.ok || parte.saida.bytes <= limite)
                    break;
                QFile::remove(parte.nomeStaging);
                n = n == 1 ? 0 : int(std::clamp<qint64>(n * limite / parte.saida.bytes, 1, n - 1));
                if (n == 0)
                    partes.pop_back();
            }
            if (n == 0) {
                paginaAcimaDoLimite = inicio;
                break;
            }
            avancar(plano);
            inicio += n;
        }
    } else {
        const PlanoDividir plano =
            request_.modopaginas == kParesImpares
                ? agruparParesImpares(N)
                : agruparPorQuantidade(N, request_.modopaginas == kCadaPagina
                                              ? 1
                                              : request_.paginasporarquivo.value_or(1));
        for (const auto& p : plano.partes) {
            if (p.paginas.empty())
                continue; // nothing to write (the even pages of a one-page file)
            if (ui.cancelado())
                return cancelado();
            escrever(p, false);
            avancar(p);
        }
    }
    std::vector<std::pair<QString, QString>> prontas; // staged part, its final name
    for (const auto& parte : partes) {
        if (parte.igualEntrada)
            report.failOutput(parte.nome, motivoSaidaIgualEntrada(parte.nome));
        else if (parte.saida.ok)
            prontas.emplace_back(parte.nomeStaging, parte.nome);
        else
            report.failOutput(parte.nome, parte.saida.reason);
    }
    for (auto it = prontas.rbegin(); it != prontas.rend(); ++it) {
        if (replaceFile(it->first, it->second))
            report.written.prepend(it->second); // listed in the parts' own order
        else
            report.failOutput(it->second,
                              QStringLiteral("não foi possível gravar o arquivo de destino"));
    }

    if (paginaAcimaDoLimite > 0) {
        ui.setGaugePos(paginaAcimaDoLimite);
        report.stop.kind = JobStop::Kind::PageAboveLimit;
        report.stop.page = paginaAcimaDoLimite;
        report.stop.path = inputFile;
        return report;
    }
    ui.setGaugePos(N);
    return report;
}
