/*
 * Turns a run's page count or page-file sizes into an ordered list of parts, and builds the names
 * used along the way: a random run key, the temporary page files keyed by it, and each part's
 * output path. Size grouping asks paginasQueCabem for each part in turn, starting where the
 * previous part ended; the other groupings only count pages. Page numbers run from 1, so a page's
 * size is read at index p - 1.
 */
#include "core/split/SplitPlan.h"

#include "core/platform/AppPaths.h"

#include <QDir>
#include <QRandomGenerator>
#include <QStringList>

QString Strzero(const QString& S, int T)
{
    bool ok = false;
    // Leading and trailing spaces are ignored and the value is printed again, so zeros already in
    // S are dropped before padding: "0042" with T 5 gives "00042".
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
    // With directory "/tmp", key "K" and page 3 this gives "/tmp/TempK00003.pdf"; pages past 99999
    // get more digits, since Strzero never cuts.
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
    // Only Numerada reaches this line; the odd and even suffixes ignore numero.
    return base + QStringLiteral("-Parte") + QString::number(numero) + QStringLiteral(".pdf");
}

int paginasQueCabem(const std::vector<qint64>& tamanhos, int inicio, qint64 limite)
{
    const int total = int(tamanhos.size());
    qint64 soma = 0;
    int p = inicio;
    while (p <= total) {
        // Example: sizes 400, 500, 300 with limit 1000 from page 1: the sums 400 and 900 fit and
        // 1200 does not, so 2 is returned. An inicio past the last page returns 0.
        soma += tamanhos[size_t(p - 1)];
        if (soma > limite)
            break;
        ++p;
    }
    return p - inicio;
}

PlanoDividir agruparPorTamanho(const std::vector<qint64>& tamanhos, qint64 limite)
{
    PlanoDividir plano;
    const int total = int(tamanhos.size());
    int inicio = 1;
    while (inicio <= total) {
        const int n = paginasQueCabem(tamanhos, inicio, limite);
        // A part is complete once the page after it would pass the limit; a page above the
        // limit on its own stops the plan before the part in hand is complete.
        const int seguinte = inicio + n;
        // Example: sizes 400, 500, 1500 with limit 1000: n is 2, but page 3 alone exceeds the
        // limit, so paginaAcimaDoLimite becomes 3 and no part is kept.
        if (n == 0 || (seguinte <= total && tamanhos[size_t(seguinte - 1)] > limite)) {
            plano.paginaAcimaDoLimite = seguinte;
            break;
        }
        ParteDividir parte;
        parte.numero = int(plano.partes.size()) + 1;
        for (int p = inicio; p < inicio + n; ++p)
            parte.paginas.push_back(p);
        plano.partes.push_back(std::move(parte));
        inicio += n;
    }
    return plano;
}

PlanoDividir agruparPorQuantidade(int total, int n)
{
    n = qMax(1, n);
    PlanoDividir plano;
    for (int inicio = 1; inicio <= total; inicio += n) {
        ParteDividir parte;
        parte.numero = int(plano.partes.size()) + 1;
        // Example: 7 pages with n 3 give parts 1-3, 4-6 and 7; with 0 pages no part is made.
        for (int p = inicio; p <= qMin(total, inicio + n - 1); ++p)
            parte.paginas.push_back(p);
        plano.partes.push_back(std::move(parte));
    }
    return plano;
}

PlanoDividir agruparParesImpares(int total)
{
    PlanoDividir plano;
    // Both parts are always added, even when empty (one page gives an empty even part). Their
    // numero stays 0 because their names take no number.
    for (int q = 1; q <= 2; ++q) {
        ParteDividir parte;
        parte.tipo = q == 1 ? TipoParte::Impares : TipoParte::Pares;
        for (int i = q; i <= total; i += 2)
            parte.paginas.push_back(i);
        plano.partes.push_back(std::move(parte));
    }
    return plano;
}
