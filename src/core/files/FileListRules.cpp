#include "core/files/FileListRules.h"

namespace {

// The extension of a file name: from its last dot after the last separator, "" without one.
QString extensionOf(const QString& path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > slash ? path.mid(dot) : QString();
}

// One row of the count table: the texts and start states for 0, 1 and 2 or more files.
// `zero` nullopt keeps the label; `one`/`many` are suffixes after the count.
struct CountRow
{
    ListTab tab;
    ListAction action;
    std::optional<QString> zero;
    QString one;
    bool oneStarts;
    QString many;
    bool manyStarts;
};

const QString kSelecionado = QStringLiteral("Nenhum arquivo selecionado");
const QString kInformado = QStringLiteral("Nenhum arquivo informado");
const QString kInformadoRemover = QStringLiteral(" Nenhum arquivo informado");

// clang-format off
const CountRow kCountTable[] = {
    {ListTab::Unir, ListAction::Add, kSelecionado, QStringLiteral(" arquivo selecionado"), false, QStringLiteral(" arquivos a serem unidos"), true},
    {ListTab::Unir, ListAction::Paste, kSelecionado, QStringLiteral(" arquivo selecionado"), false, QStringLiteral(" arquivos a serem unidos"), true},
    {ListTab::Unir, ListAction::Remove, kInformadoRemover, QStringLiteral(" arquivo informado"), false, QStringLiteral(" arquivos a serem unidos"), true},
    {ListTab::Unir, ListAction::Clear, kInformado, {}, false, {}, false},

    {ListTab::Otimizar, ListAction::Add, std::nullopt, QStringLiteral(" arquivo a ser otimizado"), true, QStringLiteral(" arquivos a serem otimizados"), true},
    {ListTab::Otimizar, ListAction::Paste, kSelecionado, QStringLiteral(" arquivo a ser otimizado"), true, QStringLiteral(" arquivos a serem otimizados"), true},
    {ListTab::Otimizar, ListAction::Remove, kSelecionado, QStringLiteral(" arquivo a ser otimizado"), true, QStringLiteral(" arquivos a serem otimizados"), true},
    {ListTab::Otimizar, ListAction::Clear, kSelecionado, {}, false, {}, false},

    {ListTab::Proteger, ListAction::Add, std::nullopt, QStringLiteral(" arquivo a ser protegido"), true, QStringLiteral(" arquivos a serem protegidos"), true},
    {ListTab::Proteger, ListAction::Paste, kSelecionado, QStringLiteral(" arquivo a ser protegido"), true, QStringLiteral(" arquivos a serem protegidos"), true},
    {ListTab::Proteger, ListAction::Remove, kSelecionado, QStringLiteral(" arquivo a ser protegido"), true, QStringLiteral(" arquivos a serem protegidos"), true},
    {ListTab::Proteger, ListAction::Clear, kSelecionado, {}, false, {}, false},

    {ListTab::Assinar, ListAction::Add, std::nullopt, QStringLiteral(" arquivo a ser assinado/verificado"), true, QStringLiteral(" arquivos a serem assinados/verificados"), true},
    {ListTab::Assinar, ListAction::Paste, kSelecionado, QStringLiteral(" arquivo a ser assinado/verificado"), true, QStringLiteral(" arquivos a serem assinados/verificados"), true},
    {ListTab::Assinar, ListAction::Remove, kSelecionado, QStringLiteral(" arquivo a ser assinado"), true, QStringLiteral(" arquivos a serem assinados"), true},
    {ListTab::Assinar, ListAction::Clear, kSelecionado, {}, false, {}, false},

    {ListTab::UnirJPG, ListAction::Add, kSelecionado, QStringLiteral(" arquivo selecionado"), true, QStringLiteral(" arquivos a serem convertidos"), true},
    {ListTab::UnirJPG, ListAction::Paste, kSelecionado, QStringLiteral(" arquivo a ser unido"), true, QStringLiteral(" arquivos a serem unidos"), true},
    {ListTab::UnirJPG, ListAction::Remove, kInformadoRemover, QStringLiteral(" arquivo informado"), true, QStringLiteral(" arquivos a serem unidos"), true},
    {ListTab::UnirJPG, ListAction::Clear, kInformado, {}, false, {}, false},
};
// clang-format on

const FileType kPdf{QStringLiteral("Arquivos PDF"), QStringLiteral("*.pdf")};
const QString kPdfCancel = QStringLiteral("Informe o(s) arquivo(s) PDF !");

} // namespace

const QList<ListTab>& listTabs()
{
    static const QList<ListTab> tabs{ListTab::Unir, ListTab::Otimizar, ListTab::Proteger,
                                     ListTab::Assinar, ListTab::UnirJPG};
    return tabs;
}

std::optional<ListTab> listTabAt(int index)
{
    for (ListTab t : listTabs())
        if (static_cast<int>(t) == index)
            return t;
    return std::nullopt;
}

CountState countState(ListTab tab, ListAction action, int count)
{
    if (action == ListAction::Clear)
        count = 0;
    for (const CountRow& row : kCountTable) {
        if (row.tab != tab || row.action != action)
            continue;
        if (count <= 0)
            return {row.zero, false};
        if (count == 1)
            return {QString::number(count) + row.one, row.oneStarts};
        return {QString::number(count) + row.many, row.manyStarts};
    }
    return {};
}

const ListSpec& listSpec(ListTab tab)
{
    static const ListSpec unir{
        {kPdf}, {QStringLiteral(".pdf")}, QStringLiteral("Informe os arquivos PDFs !"), true, 1};
    static const ListSpec otimizar{{kPdf}, {QStringLiteral(".pdf")}, kPdfCancel, false, 1};
    static const ListSpec proteger = otimizar;
    static const ListSpec assinar{{kPdf}, {QStringLiteral(".pdf")}, kPdfCancel, false, 2};
    static const ListSpec jpg{{{QStringLiteral("Arquivos JPG"), QStringLiteral("*.jpg")},
                               {QStringLiteral("Arquivos JPEG"), QStringLiteral("*.jpeg")}},
                              {QStringLiteral(".jpg"), QStringLiteral(".jpeg")},
                              QStringLiteral("Informe os arquivos JPGs !"),
                              true,
                              1};
    switch (tab) {
    case ListTab::Unir:
        return unir;
    case ListTab::Otimizar:
        return otimizar;
    case ListTab::Proteger:
        return proteger;
    case ListTab::Assinar:
        return assinar;
    case ListTab::UnirJPG:
        break;
    }
    return jpg;
}

QString dialogFilter(const QList<FileType>& types)
{
    QStringList parts;
    for (const FileType& t : types)
        parts << t.name + QStringLiteral(" (") + t.mask + QLatin1Char(')');
    return parts.join(QStringLiteral(";;"));
}

bool acceptedByList(ListTab tab, const QString& path)
{
    return listSpec(tab).extensions.contains(extensionOf(path).toLower());
}

QStringList acceptedFiles(ListTab tab, const QStringList& paths)
{
    QStringList out;
    for (const QString& p : paths)
        if (acceptedByList(tab, p))
            out << p;
    return out;
}

QString firstPdf(const QStringList& paths)
{
    for (const QString& p : paths)
        if (extensionOf(p).toLower() == QLatin1String(".pdf"))
            return p;
    return {};
}
