#include "core/jobs/untDividir.h"

#include "core/ghostscript/PdfA.h"
#include "core/ghostscript/SideBySide.h"
#include "core/jobs/FailureReasons.h"
#include "core/jobs/GhostscriptJobSupport.h"
#include "core/jobs/JobSupport.h"
#include "core/jobs/OutputNames.h"
#include "core/pdf/PdfInspection.h"
#include "core/platform/AppPaths.h"
#include "core/platform/FileOps.h"
#include "core/platform/RunFolder.h"
#include "core/platform/SafeOutput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// The fixed dummy password of the page run: a blank, a symbol, a blank.
const char kSenhaFicticia[] = "-sPDFPassword= ! ";

std::vector<std::string> vetorJuntar(const QString& parte, const QStringList& paginas, bool pdfa,
                                     const QString& pdfaDefinition, bool ultima)
{
    std::vector<std::string> v{"gs", "-dSAFER", "-sDEVICE=pdfwrite", "-dNOPAUSE", "-dQUIET"};
    if (!ultima)
        v.push_back("-dBATCH");
    if (pdfa)
        adicionarOpcoesPdfa(v, !ultima);
    if (ultima)
        v.push_back("-dBATCH");
    v.push_back(gsOutputFileArg(parte));
    if (pdfa && !pdfaDefinition.isEmpty())
        v.push_back(pdfaDefinition.toStdString());
    for (const auto& p : paginas)
        v.push_back(p.toStdString());
    return v;
}

// One part to join: its place, where it is joined, its page files and how the run went.
struct Juncao
{
    ParteDividir parte;
    QString nome;        // the part's final name
    QString nomeStaging; // where it is joined
    QStringList paginas;
    bool igualEntrada = false;
    bool iniciada = false;
    GsOutcome saida;
};

// How many page files the page run has finished, for the joins that wait on them.
class PaginasProntas
{
public:
    // The run has finished `n` pages (counts only grow).
    void terminadas(int n)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (n > prontas_) {
            prontas_ = n;
            mudou_.notify_all();
        }
    }
    // The run has ended with all its `n` pages, or failed (-1): waiting joins give up.
    void fim(int n)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        fim_ = true;
        completas_ = n >= 0;
        if (completas_)
            prontas_ = std::max(prontas_, n);
        mudou_.notify_all();
    }
    bool completas() const
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return completas_;
    }
    // Waits until page `pagina` is finished: false when the run failed or the job was
    // cancelled first.
    bool esperar(int pagina, const std::atomic<bool>& cancelado)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        while (true) {
            if (fim_ && !completas_)
                return false;
            if (prontas_ >= pagina)
                return true;
            if (cancelado.load())
                return false;
            // The cancel flag is set without a word to us: look at it now and then.
            mudou_.wait_for(lock, std::chrono::milliseconds(100));
        }
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable mudou_;
    int prontas_ = 0;
    bool fim_ = false;
    bool completas_ = false;
};

} // namespace

QString Strzero(const QString& S, int T)
{
    bool ok = false;
    const qlonglong value = S.trimmed().toLongLong(&ok);
    if (!ok || value == 0)
        return {};
    const QString digits = QString::number(value);
    return digits.size() >= T ? digits : QString(T - digits.size(), QLatin1Char('0')) + digits;
}

QString GeraKey()
{
    auto* rng = QRandomGenerator::system();
    QString key;
    for (int i = 0; i < 3; ++i)
        key += Strzero(QString::number(rng->bounded(1'000'000)), 7);
    return key;
}

int ContaArquivo(const QString& Pasta, const QString& Nome)
{
    const QDir dir(Pasta);
    return int(dir.entryList(QStringList{Nome}, QDir::AllEntries | QDir::Hidden | QDir::System |
                                                    QDir::NoDotAndDotDot | QDir::CaseSensitive)
                   .size());
}

qint64 limiteBytes(int tamanhomaximo)
{
    return qint64(tamanhomaximo) * 1'000'000;
}

QString arquivoPagina(const QString& diretorio, const QString& chave, int p)
{
    return diretorio + QStringLiteral("/Temp") + chave + Strzero(QString::number(p), 5) +
           QStringLiteral(".pdf");
}

QString nomeParte(const QString& outDrct, const QString& inputFile, TipoParte tipo, int numero)
{
    const QString base = outDrct + AppPaths::baseName(inputFile);
    switch (tipo) {
    case TipoParte::Impares:
        return base + QStringLiteral("-Parte-PáginasÍmpares.pdf");
    case TipoParte::Pares:
        return base + QStringLiteral("-Parte-PáginasPares.pdf");
    case TipoParte::Numerada:
        break;
    }
    return base + QStringLiteral("-Parte") + QString::number(numero) + QStringLiteral(".pdf");
}

PlanoDividir agruparPorTamanho(const std::vector<qint64>& tamanhos, qint64 limite)
{
    PlanoDividir plano;
    ParteDividir atual;
    atual.numero = 1;
    qint64 soma = 0;
    const int total = int(tamanhos.size());
    int p = 1;
    while (p <= total) {
        const qint64 tamanho = tamanhos[size_t(p - 1)];
        if (tamanho > limite) {
            plano.paginaAcimaDoLimite = p;
            return plano;
        }
        soma += tamanho;
        if (soma > limite) {
            // The part is complete; the same page is examined again for the next part.
            atual.posicao = p;
            plano.partes.push_back(atual);
            atual.paginas.clear();
            atual.numero += 1;
            soma = 0;
        } else {
            atual.paginas.push_back(p);
            ++p;
        }
    }
    atual.ultima = true;
    atual.posicao = total;
    plano.partes.push_back(atual);
    return plano;
}

PlanoDividir agruparPorQuantidade(int total, int n)
{
    n = qMax(1, n);
    PlanoDividir plano;
    ParteDividir atual;
    atual.numero = 1;
    int c = 1;
    int p = 1;
    while (p <= total) {
        if (c <= n) {
            atual.paginas.push_back(p);
            ++p;
            ++c;
        } else {
            atual.posicao = p;
            plano.partes.push_back(atual);
            atual.paginas.clear();
            atual.numero += 1;
            c = 1;
        }
    }
    atual.ultima = true;
    atual.posicao = total;
    plano.partes.push_back(atual);
    return plano;
}

PlanoDividir agruparParesImpares(int total)
{
    PlanoDividir plano;
    for (int q = 1; q <= 2; ++q) {
        ParteDividir parte;
        parte.tipo = q == 1 ? TipoParte::Impares : TipoParte::Pares;
        parte.posicao = q;
        for (int i = q; i <= total; i += 2)
            parte.paginas.push_back(i);
        plano.partes.push_back(parte);
    }
    return plano;
}

std::vector<std::string> vetorPaginas(const QString& inputFile, const QString& diretorio,
                                      const QString& chave, bool senhaFicticia)
{
    std::vector<std::string> v{"gs",      "-sDEVICE=pdfwrite", "-dBATCH",
                               "-dSAFER", "-dNOPAUSE",         "-dQUIET"};
    if (senhaFicticia)
        v.push_back(kSenhaFicticia);
    v.push_back("-dFirstPage=1");
    v.push_back(gsOutputFilePatternArg(diretorio + QStringLiteral("/Temp") + chave,
                                       QStringLiteral("%05d.pdf")));
    v.push_back(inputFile.toStdString());
    return v;
}

std::vector<std::string> vetorJuntarParte(const QString& parte, const QStringList& paginas,
                                          bool pdfa, const QString& pdfaDefinition)
{
    return vetorJuntar(parte, paginas, pdfa, pdfaDefinition, false);
}

std::vector<std::string> vetorJuntarUltimaParte(const QString& parte, const QStringList& paginas,
                                                bool pdfa, const QString& pdfaDefinition)
{
    return vetorJuntar(parte, paginas, pdfa, pdfaDefinition, true);
}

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
    do {
        chave_ = GeraKey();
    } while (ContaArquivo(diretorio + QLatin1Char('/'),
                          QStringLiteral("Temp") + chave_ + QLatin1Char('*')) > 0);

    const auto cancelado = [&] {
        apagarPaginas(diretorio);
        pararCancelado(report, {inputFile});
        return report;
    };
    if (ui.cancelado())
        return cancelado();
    const auto vetor = vetorPaginas(in.gsFile, diretorio, chave_, !info.encrypted);
    ui.setGaugePos(15);
    ui.setGaugePos(20);

    QTemporaryDir defDir;
    const QString def = pdfa ? writePdfaDefinition(defDir.path()) : QString();
    if (pdfa && def.isEmpty()) {
        report.fail(inputFile, QStringLiteral("não foi possível preparar a conversão para PDF/A"));
        return report;
    }
    // Parts are joined into a hidden folder beside their place and moved in once all are
    // joined, the last part first: a run killed on the way leaves no set of parts that looks
    // complete (a set without its first part does not).
    const StagedFolder staging(pasta + QStringLiteral(".zolvane-dividir-"));
    if (!staging.isValid()) {
        report.fail(pasta, QStringLiteral("não foi possível gravar o arquivo de destino"));
        return report;
    }
    const QString pastaStaging = AppPaths::withTrailingSeparator(staging.path());
    std::vector<Juncao> juncoes;
    const auto planejar = [&](const PlanoDividir& plano) {
        for (const auto& parte : plano.partes) {
            if (parte.paginas.empty())
                continue; // nothing to join (the even pages of a one-page file)
            Juncao j;
            j.parte = parte;
            for (int p : parte.paginas)
                j.paginas << arquivoPagina(diretorio, chave_, p);
            j.nome = nomeNumerado(nomeParte(pasta, inputFile, parte.tipo, parte.numero),
                                  request_.numeroConjunto);
            j.igualEntrada = sameFile(j.nome, entrada);
            j.nomeStaging = pastaStaging + QFileInfo(j.nome).fileName();
            juncoes.push_back(std::move(j));
        }
    };
    // The joins do not depend on each other and go side by side. Under the page-count rules
    // the parts are known before their pages exist: each join starts as soon as Ghostscript
    // has finished its last page (it closes a page's file before it opens the next one), while
    // the page run goes on.
    PaginasProntas prontas;
    PlanoDividir plano;
    const bool juntarDurantePaginas = porpagina && request_.modopaginas != kParesImpares;
    if (juntarDurantePaginas) {
        plano = agruparPorQuantidade(info.pages, request_.paginasporarquivo.value_or(1));
        planejar(plano);
    }
    const auto juntar = [&](Juncao& j) {
        if (j.igualEntrada || !prontas.esperar(j.parte.paginas.back(), ui.cancelFlag()) ||
            ui.cancelado())
            return;
        j.iniciada = true;
        GhostscriptRunOptions opcoes;
        opcoes.cancel = &ui.cancelFlag();
        j.saida = runGhostscriptToPdf(
            [&](const QString& temp) {
                return j.parte.ultima ? vetorJuntarUltimaParte(temp, j.paginas, pdfa, def)
                                      : vetorJuntarParte(temp, j.paginas, pdfa, def);
            },
            j.nomeStaging, int(j.paginas.size()), opcoes);
    };

    // Step 1, every page into a file of its own. The gauge follows the page files as
    // Ghostscript writes them.
    GhostscriptResult passo1;
    int N = 0;
    const auto paginasEmArquivos = [&] {
        int posicao = 20;
        GhostscriptRunOptions opcoes;
        opcoes.afterInstance = [&] { ui.setGaugePos(posicao = 30); };
        opcoes.cancel = &ui.cancelFlag();
        opcoes.pagesWritten = [&](int paginas) {
            prontas.terminadas(paginas);
            // Only forward: the same count can come twice, and the gauge never goes back.
            const int p = posicaoNoTrecho(30, 95, paginas, info.pages);
            if (p > posicao)
                ui.setGaugePos(posicao = p);
        };
        passo1 = runGhostscript(vetor, opcoes);
        N = ContaArquivo(diretorio + QLatin1Char('/'),
                         QStringLiteral("Temp") + chave_ + QLatin1Char('*'));
        // Parts joined from an incomplete set of pages would silently lose pages.
        const bool completo = !passo1.cancelled && passo1.ok() && N == info.pages;
        prontas.fim(completo ? N : -1);
        if (passo1.cancelled)
            return;
        for (int p : {40, 50})
            if (posicao < p)
                ui.setGaugePos(posicao = p);
        ui.setGaugePos(100);
    };
    // The gauge counts joined pages once the page run has ended well.
    int paginasUnidas = 0;
    bool unindo = false;
    const auto passarParaJuncoes = [&] {
        ui.setDescricao(QStringLiteral("Unindo os arquivos gerados."));
        ui.setGaugeMax(N);
        ui.setGaugePos(0);
        unindo = true;
    };
    const auto parteUnida = [&](int i) {
        paginasUnidas += int(juncoes[size_t(i)].paginas.size());
        if (unindo)
            ui.setGaugePos(qMin(paginasUnidas, N));
    };
    const auto falhaPasso1 = [&] {
        QString motivo = noSpaceLeft(diretorio) ? motivoSemEspaco()
                                                : motivoDeErroExterno(passo1.firstErrorLine());
        if (motivo.isEmpty())
            motivo = N == 0
                         ? QStringLiteral("nenhuma página foi gerada")
                         : QStringLiteral("foram geradas %1 de %2 páginas").arg(N).arg(info.pages);
        report.fail(inputFile, motivo);
        return report;
    };

    if (juntarDurantePaginas) {
        // The page run goes on this thread (it moves the gauge) while the joins wait for their
        // pages on the pool.
        runSideBySide(
            int(juncoes.size()), [&](int i) { juntar(juncoes[size_t(i)]); }, parteUnida,
            [&] {
                try {
                    paginasEmArquivos();
                } catch (...) {
                    prontas.fim(-1); // the waiting joins give up
                    throw;
                }
                if (prontas.completas())
                    passarParaJuncoes();
            });
        if (passo1.cancelled)
            return cancelado();
        if (!prontas.completas())
            return falhaPasso1(); // the parts joined so far go with the staging folder
    } else {
        paginasEmArquivos();
        if (passo1.cancelled)
            return cancelado();
        if (!prontas.completas())
            return falhaPasso1();
        passarParaJuncoes();
        if (!porpagina) {
            std::vector<qint64> tamanhos;
            tamanhos.reserve(size_t(N));
            for (int p = 1; p <= N; ++p) {
                const QString arquivo = arquivoPagina(diretorio, chave_, p);
                tamanhos.push_back(tamanhoPagina_ ? tamanhoPagina_(arquivo)
                                                  : QFileInfo(arquivo).size());
            }
            plano = agruparPorTamanho(tamanhos, limiteBytes(request_.tamanho.value_or(0)));
        } else {
            plano = agruparParesImpares(N);
        }
        planejar(plano);
        runSideBySide(
            int(juncoes.size()), [&](int i) { juntar(juncoes[size_t(i)]); }, parteUnida);
    }
    if (ui.cancelado() && std::any_of(juncoes.begin(), juncoes.end(), [](const Juncao& j) {
            return !j.igualEntrada && (!j.iniciada || j.saida.cancelled);
        }))
        return cancelado(); // the parts joined so far go with the staging folder

    std::vector<std::pair<QString, QString>> unidas; // staged part, its final name
    for (const auto& j : juncoes) {
        if (j.igualEntrada)
            report.failOutput(j.nome, motivoSaidaIgualEntrada(j.nome));
        else if (j.saida.ok)
            unidas.emplace_back(j.nomeStaging, j.nome);
        else
            report.failOutput(j.nome, j.saida.reason);
    }
    for (auto it = unidas.rbegin(); it != unidas.rend(); ++it) {
        if (replaceFile(it->first, it->second))
            report.written.prepend(it->second); // listed in the parts' own order
        else
            report.failOutput(it->second,
                              QStringLiteral("não foi possível gravar o arquivo de destino"));
    }

    if (plano.paginaAcimaDoLimite > 0) {
        ui.setGaugePos(plano.paginaAcimaDoLimite);
        report.stop.kind = JobStop::Kind::PageAboveLimit;
        report.stop.page = plano.paginaAcimaDoLimite;
        report.stop.path = inputFile;
        return report;
    }
    ui.setGaugePos(N);
    return report;
}
