#pragma once
// The split's rules: how the page files of a run are named and how pages are grouped into
// parts (by a maximum size, every n pages, odd and even pages), and the parts' names.

#include <QString>
#include <QtGlobal>
#include <vector>

// `S` (the decimal text of an integer) padded with leading "0"s to `T` characters. A value of
// zero (or a text that is not a number) gives the empty text; nothing is ever cut, so a text
// already `T` or more characters long comes back as its plain value.
QString Strzero(const QString& S, int T);

// A run key: three numbers drawn uniformly from 0 to 999,999, each put through Strzero with
// width 7 and concatenated. Decimal digits only; 21 digits as a rule (14 or 7 when a draw is
// 0). Two calls give different keys (the draws come from the system's random source).
QString GeraKey();

// The number of directory entries (files and folders alike) in the folder `Pasta` whose names
// match the wildcard mask `Nome` ("*" and "?"). `Pasta` is taken literally, never as a mask.
int ContaArquivo(const QString& Pasta, const QString& Nome);

// Page rule of the pages mode (the index chosen in the tab's rule list).
enum ModoPaginas
{
    kCadaPagina = 0,   // "a cada página"
    kCadaNPaginas = 1, // "a cada 'n'  páginas"
    kParesImpares = 2, // "separar páginas pares/impares"
};

// The split's limit in bytes for a size in megabytes: decimal megabytes (1 MB = 1,000,000).
qint64 limiteBytes(int tamanhomaximo);

// Path of the page file of page `p` (from 1) of the run `chave`:
// `diretorio` + "/Temp" + chave + five-digit page number + ".pdf".
QString arquivoPagina(const QString& diretorio, const QString& chave, int p);

// Which suffix a part's name carries.
enum class TipoParte
{
    Numerada, // "-Parte" + number + ".pdf"
    Impares,  // "-Parte-PáginasÍmpares.pdf"
    Pares,    // "-Parte-PáginasPares.pdf"
};

// The output path of a part: `outDrct` + the input's name without folder and ".pdf"
// extension + the suffix (`numero` in plain decimal for numbered parts: 1, 2, ..., 10, 11).
QString nomeParte(const QString& outDrct, const QString& inputFile, TipoParte tipo, int numero = 0);

// One part of a split plan.
struct ParteDividir
{
    TipoParte tipo = TipoParte::Numerada;
    int numero = 0;           // part number for numbered parts
    std::vector<int> paginas; // page numbers (from 1), ascending
};

// The parts a split writes, in order, and where it stops.
struct PlanoDividir
{
    std::vector<ParteDividir> partes;
    int paginaAcimaDoLimite = 0; // size rule: the page whose file exceeds the limit (0: none)
};

// Size rule, one part: how many pages, from page `inicio` (from 1) on, a part takes when the
// page files weigh `tamanhos` (page 1 first) and the limit is `limite` bytes: the longest run
// of consecutive pages whose sizes add up to at most `limite` (equal is accepted). 0 when the
// page `inicio` alone is larger than `limite`.
int paginasQueCabem(const std::vector<qint64>& tamanhos, int inicio, qint64 limite);

// Size rule over all pages: parts made by paginasQueCabem one after another. A page larger
// than `limite` stops the plan there: the parts completed before it stay; the pages of the part
// in hand, that page and the rest are in no part.
PlanoDividir agruparPorTamanho(const std::vector<qint64>& tamanhos, qint64 limite);

// Every-n rule over `total` pages: parts of `n` consecutive pages, the rest in the last part.
// `n` below 1 counts as 1.
PlanoDividir agruparPorQuantidade(int total, int n);

// Odd and even pages: the odd part (pages 1, 3, 5, ...), then the even part (2, 4, 6, ...).
PlanoDividir agruparParesImpares(int total);
