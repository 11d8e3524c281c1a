#pragma once
// Outputs that already exist and the numbered names that keep them: "Contrato-Otimizado.pdf"
// becomes "Contrato-Otimizado (2).pdf", the first number from 2 whose name is free. A job
// whose outputs form a set (the parts of a split, the pages of an export) numbers the whole
// set with one number, so the set stays together.

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <functional>

// `path` with " (n)" before its extension ("a/Nome.pdf", 2 -> "a/Nome (2).pdf"); a name
// without an extension gets it at its end. `path` itself for n below 2.
QString nomeNumerado(const QString& path, int n);

// `path` when nothing exists by that name, else the first nomeNumerado(path, n), n from 2,
// that names nothing.
QString nomeLivre(const QString& path);

// The smallest n from 2 for which `existentes(n)` (the existing files of the set numbered n)
// is empty.
int numeroLivre(const std::function<QStringList(int n)>& existentes);

// The entries of `paths` that exist (files, folders or anything else by that name), in order
// and without repeats.
QStringList existentes(const QStringList& paths);

// The entries of `pasta` whose whole name matches `nomes`, as full paths in name order.
QStringList existentesNaPasta(const QString& pasta, const QRegularExpression& nomes);

// The piece of a name pattern that matches the " (n)" of nomeNumerado: "" for n below 2.
QString padraoNumero(int n);

// What a front end does with outputs that exist already.
enum class SaidasExistentes
{
    Substituir, // the outputs replace them
    Numerar,    // the outputs take numbered names and the existing files stay
};
