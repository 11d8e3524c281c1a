#include "core/jobs/OutputNames.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

QString nomeNumerado(const QString& path, int n)
{
    if (n < 2)
        return path;
    const qsizetype barra = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype ponto = path.lastIndexOf(QLatin1Char('.'));
    const QString marca = QStringLiteral(" (%1)").arg(n);
    // A dot in a folder's name or at the start of the name ("/a/.oculto") is no extension.
    if (ponto <= barra + 1)
        return path + marca;
    return path.left(ponto) + marca + path.mid(ponto);
}

namespace {

bool existe(const QString& path)
{
    // A dangling link still takes the name.
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

} // namespace

QString nomeLivre(const QString& path)
{
    if (!existe(path))
        return path;
    for (int n = 2;; ++n)
        if (const QString nome = nomeNumerado(path, n); !existe(nome))
            return nome;
}

int numeroLivre(const std::function<QStringList(int n)>& existentesDoConjunto)
{
    int n = 2;
    while (!existentesDoConjunto(n).isEmpty())
        ++n;
    return n;
}

QStringList existentes(const QStringList& paths)
{
    QStringList out;
    QSet<QString> vistos;
    for (const QString& p : paths) {
        const QString chave = QFileInfo(p).absoluteFilePath();
        if (existe(p) && !vistos.contains(chave)) {
            vistos.insert(chave);
            out << p;
        }
    }
    return out;
}

QStringList existentesNaPasta(const QString& pasta, const QRegularExpression& nomes)
{
    QStringList out;
    const QDir dir(pasta);
    for (const QString& nome : dir.entryList(
             QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
        if (nomes.match(nome).hasMatch())
            out << dir.filePath(nome);
    return out;
}

QString padraoNumero(int n)
{
    return n < 2 ? QString() : QRegularExpression::escape(QStringLiteral(" (%1)").arg(n));
}
