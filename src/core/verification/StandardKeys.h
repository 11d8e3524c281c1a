#pragma once
// The keys the PDF standard (ISO 32000-1 and -2) defines for the structural dictionaries that
// later revisions touch: the catalog, the page tree's nodes and the form. Readers act on these
// keys only; a key outside them (a later signing tool's private mark) changes nothing a reader
// shows or fills.

#include <QString>

#include <set>
#include <string>

namespace changes {

enum class StructuralDict
{
    Catalog,
    PagesNode,
    AcroForm,
};

// The keys of `keys` that the standard does not define for `dict`.
std::set<std::string> keysOutsideStandard(const std::set<std::string>& keys, StructuralDict dict);

// The addition noted for such a key ("chave /T8 fora do padrão PDF na árvore de páginas").
QString keyOutsideStandardPhrase(const std::string& key, StructuralDict dict);

} // namespace changes
