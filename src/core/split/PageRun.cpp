/*
 * Cuts the input's pages into ranges, runs one Ghostscript process per range (in parallel when
 * there are several), then turns each range's output into files of one page each. runPageFiles
 * drives it: faixasDePaginas gives the ranges, vetorPaginas builds each command line, and the
 * shared Faixa records carry each run's result, its pages written and any exception back to the
 * calling thread. Without PDF/A, the numbered output files are renamed after the input's pages.
 * With PDF/A, each range file goes to PartWriter. It must read back exactly the range's page count
 * before page files are cut from it, one at a time.
 */
#include "core/split/PageRun.h"

#include "core/ghostscript/GhostscriptRun.h"
#include "core/ghostscript/SideBySide.h"
#include "core/jobs/GhostscriptJobSupport.h"
#include "core/split/PartWriter.h"
#include "core/split/SplitPlan.h"

#include <QFile>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace {

// The fixed dummy password of the page run: a blank, a symbol, a blank.
const char kSenhaFicticia[] = "-sPDFPassword= ! ";

// One range of the run and how it went.
struct Faixa
{
    // primeira and ultima are input page numbers, from 1, both inclusive.
    int primeira = 1;
    int ultima = 0;
    QString prefixo; // its files before they are named after their pages
    GhostscriptResult resultado;
    // escritas is written by the range's own thread and read by the reporting loop, hence atomic.
    // erro carries an exception out of that thread.
    std::atomic<int> escritas{0};
    std::exception_ptr erro;
};

// The range's files, numbered from 1 by Ghostscript, named after the input's pages. False when
// one is missing.
bool nomearPaginas(const Faixa& f, const PageRunRequest& r)
{
    for (int p = f.primeira; p <= f.ultima; ++p) {
        // Ghostscript numbers a range's files from 1, matching the %05d pattern. For range 11 to
        // 20, input page 13 is file number 3.
        const QString de =
            f.prefixo + Strzero(QString::number(p - f.primeira + 1), 5) + QStringLiteral(".pdf");
        // Stops at the first failed rename and leaves the earlier renames in place; the caller
        // then counts the whole range as failed.
        if (!QFile::rename(de, arquivoPagina(r.diretorio, r.chave, p)))
            return false;
    }
    return true;
}

} // namespace

std::vector<std::string> vetorPaginas(const QString& inputFile, const QString& prefixo,
                                      int primeira, int ultima, bool senhaFicticia,
                                      const QString& pdfaDefinition)
{
    std::vector<std::string> v{"gs",      "-sDEVICE=pdfwrite", "-dBATCH",
                               "-dSAFER", "-dNOPAUSE",         "-dQUIET"};
    if (senhaFicticia)
        v.push_back(kSenhaFicticia);
    v.push_back("-dFirstPage=" + std::to_string(primeira));
    v.push_back("-dLastPage=" + std::to_string(ultima));
    if (!pdfaDefinition.isEmpty())
        adicionarOpcoesPdfa(v);
    // Without PDF/A, the output pattern makes Ghostscript write one file per page. With it, one
    // range file is written, and the definition file comes before the input.
    if (pdfaDefinition.isEmpty()) {
        v.push_back(gsOutputFilePatternArg(prefixo, QStringLiteral("%05d.pdf")));
    } else {
        v.push_back(gsOutputFileArg(prefixo + QStringLiteral("faixa.pdf")));
        v.push_back(pdfaDefinition.toStdString());
    }
    v.push_back(inputFile.toStdString());
    return v;
}

std::vector<std::pair<int, int>> faixasDePaginas(int total, int runs)
{
    std::vector<std::pair<int, int>> faixas;
    // runs is clamped between 1 and total, so no range is empty. With total 0 or less, primeira
    // already exceeds total and no range is added.
    runs = qMax(1, qMin(runs, total));
    int primeira = 1;
    for (int i = 0; i < runs && primeira <= total; ++i) {
        // Each range takes the remaining pages divided by the remaining runs, so larger ranges
        // come last. For 10 pages in 3 runs: 10/3=3 gives 1-3, 7/2=3 gives 4-6, and 4/1=4 gives
        // 7-10.
        const int tamanho = (total - primeira + 1) / (runs - i);
        faixas.emplace_back(primeira, primeira + tamanho - 1);
        primeira += tamanho;
    }
    return faixas;
}

PageRunResult runPageFiles(const PageRunRequest& r, PartWriter& writer)
{
    const auto limites = faixasDePaginas(r.pages, runsAtOnce());
    std::vector<Faixa> faixas(limites.size());
    for (size_t i = 0; i < limites.size(); ++i) {
        faixas[i].primeira = limites[i].first;
        faixas[i].ultima = limites[i].second;
        // The range index in the prefix keeps the temporary files of different ranges apart in the
        // same folder.
        faixas[i].prefixo = r.diretorio + QStringLiteral("/Temp") + r.chave + QLatin1Char('-') +
                            QString::number(i + 1) + QLatin1Char('-');
    }
    // Set once by whichever run starts first, on any thread.
    std::atomic<bool> iniciou{false};
    // aqui means the run is on the calling thread, so its callbacks reach the request directly.
    // Runs on other threads only update the shared state that the loop below reports.
    const auto rodar = [&](Faixa& f, bool aqui) {
        GhostscriptRunOptions opcoes;
        opcoes.cancel = r.cancel;
        opcoes.afterInstance = [&] {
            // exchange lets only the first start flip iniciou, so started is called at most once
            // on this path.
            if (!iniciou.exchange(true) && aqui && r.started)
                r.started();
        };
        opcoes.pagesWritten = [&f, &r, aqui](int n) {
            f.escritas.store(n);
            if (aqui && r.pagesWritten)
                r.pagesWritten(n);
        };
        f.resultado = runGhostscript(vetorPaginas(r.inputFile, f.prefixo, f.primeira, f.ultima,
                                                  r.senhaFicticia, r.pdfaDefinition),
                                     opcoes);
    };

    // With one range, or none when pages is 0, the run happens here, with no threads.
    if (faixas.size() <= 1) {
        for (auto& f : faixas)
            rodar(f, true);
    } else {
        // Each range runs on a thread of its own; this thread passes their progress on.
        std::mutex mutex;
        std::condition_variable fim;
        size_t terminadas = 0;
        std::vector<std::thread> threads;
        threads.reserve(faixas.size());
        for (auto& f : faixas)
            threads.emplace_back([&, faixa = &f] {
                try {
                    rodar(*faixa, false);
                } catch (...) {
                    faixa->erro = std::current_exception();
                }
                // The count changes under the mutex, so the wait's predicate cannot miss the last
                // notification.
                const std::lock_guard<std::mutex> lock(mutex);
                ++terminadas;
                fim.notify_all();
            });
        bool avisado = false;
        int relatadas = 0;
        for (bool acabou = false; !acabou;) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                // Wakes at least every 50 ms, so progress is reported even while no range
                // finishes.
                acabou = fim.wait_for(lock, std::chrono::milliseconds(50),
                                      [&] { return terminadas == faixas.size(); });
            }
            if (!avisado && iniciou.load()) {
                avisado = true;
                if (r.started)
                    r.started();
            }
            int escritas = 0;
            for (const auto& f : faixas)
                escritas += f.escritas.load();
            // Only a larger sum is passed on, so the reported count never goes down.
            if (escritas > relatadas && r.pagesWritten)
                r.pagesWritten(relatadas = escritas);
        }
        for (auto& t : threads)
            t.join();
        // Rethrows the first stored exception in range order, and only once all threads have
        // joined.
        for (auto& f : faixas)
            if (f.erro)
                std::rethrow_exception(f.erro);
    }

    PageRunResult resultado;
    const bool pdfa = !r.pdfaDefinition.isEmpty();
    std::vector<std::pair<int, QString>> arquivos; // PDF/A: the range files
    for (auto& f : faixas) {
        resultado.cancelled = resultado.cancelled || f.resultado.cancelled;
        // With PDF/A, a successful range contributes its range file. Without it, its pages are
        // renamed and counted. Any other case marks the run failed and keeps the first error line
        // in range order.
        if (f.resultado.ok() && pdfa)
            arquivos.emplace_back(f.primeira, f.prefixo + QStringLiteral("faixa.pdf"));
        else if (f.resultado.ok() && nomearPaginas(f, r))
            resultado.pageFiles += f.ultima - f.primeira + 1;
        else {
            resultado.runFailed = true;
            if (resultado.firstError.isEmpty())
                resultado.firstError = f.resultado.firstErrorLine();
        }
    }
    // Without PDF/A the work ends here. With PDF/A, a failure or a cancel stops before qpdf is
    // used.
    if (!pdfa || resultado.runFailed || resultado.cancelled)
        return resultado;
    writer.setRanges(arquivos);
    for (size_t i = 0; i < faixas.size(); ++i) {
        // Each range file must hold exactly its range's page count; the -1 of an unreadable file
        // fails too.
        if (writer.rangePages(i) != faixas[i].ultima - faixas[i].primeira + 1) {
            resultado.runFailed = true;
            return resultado;
        }
    }
    // Page files are cut in page order, with a cancel check between pages. The first failure stops
    // the loop, and pageFiles then counts the pages written so far.
    for (int p = 1; p <= r.pages; ++p) {
        if (r.cancel && r.cancel->load()) {
            resultado.cancelled = true;
            return resultado;
        }
        const PartResult pagina = writer.writePageFile(p);
        if (!pagina.reason.isEmpty()) {
            resultado.runFailed = true;
            return resultado;
        }
        ++resultado.pageFiles;
    }
    return resultado;
}
