/*
 * Gives each list tab its page. The object name and description are looked up in a fixed table by
 * the tab's kind. A vertical layout then holds the description over the shared file list panel,
 * and the tab adds its own rows under them, made with linha.
 */
#include "ui/tabs/ListTabPage.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// Each list tab's name, its description's name and the description.
struct ListTabText
{
    ListTab tab;
    const char* objectName;
    const char* descriptionName;
    const char* description;
};

const ListTabText kTexts[] = {
    {ListTab::Unir, "tbshtUnir", "stctxtDescricaoUNIR",
     "Utilize para unir em um arquivo PDF dois ou mais arquivos PDFs. (Enter : "
     "Abre arquivo, Del : Deleta da lista , F1: Informações)"},
    {ListTab::Otimizar, "tbshtOtimizar", "stctxtDescricaoCONVERTER",
     "Utilize para otimizar um  ou mais arquivos PDFs (Enter : Abre "
     "arquivo, Del : Deleta da lista , F1: Informações)"},
    {ListTab::Proteger, "tbshtProteger", "stctxtDescricaoPROTEGER",
     "Utilize para proteger com senha de abertura um ou mais arquivos "
     "PDFs  (Enter : Abre arquivo, Del : Deleta da lista , F1: "
     "Informações)"},
    {ListTab::Assinar, "tbshtAssinar", "stctxtDescricaoASSINAR",
     "Utilize para assinar digitalmente um ou mais arquivos PDFs  "
     "(Enter : Abre arquivo, Del : Deleta da lista , F1: "
     "Informações)"},
    {ListTab::UnirJPG, "tbshtUnirJPG", "stctxtDescricaoUNIRJPG",
     "Utilize para converter em um arquivo PDF um ou mais arquivos "
     "JPG/JPEG. (Enter : Abre arquivo, Del : Deleta da lista , F1: "
     "Informações)"},
};

const ListTabText& textOf(ListTab tab)
{
    for (const ListTabText& t : kTexts)
        if (t.tab == tab)
            return t;
    // A kind missing from the table falls back to the merge tab's texts.
    return kTexts[0];
}

} // namespace

ListTabPage::ListTabPage(TabHost& host, ListTab tab)
    : TabPage(host, QLatin1String(textOf(tab).objectName),
              QLatin1String(textOf(tab).descriptionName),
              QString::fromUtf8(textOf(tab).description))
{
    painel_ = new FileListPanel(host, *this, tab);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(8, 2, 8, 6);
    layout_->setSpacing(6);
    layout_->addWidget(descricao_);
    // Stretch 1: the panel, and with it the list, takes the page's extra height, while rows added
    // later keep their natural size.
    layout_->addWidget(painel_, 1);
}

void ListTabPage::colar(const QMimeData* conteudo)
{
    painel_->colar(conteudo);
}

QHBoxLayout* linha(std::initializer_list<QWidget*> widgets)
{
    auto* l = new QHBoxLayout;
    l->setSpacing(8);
    for (QWidget* w : widgets) {
        // A null entry becomes a stretch; for example {box, nullptr, button} pushes the button to
        // the row's right end.
        if (w)
            l->addWidget(w);
        else
            l->addStretch(1);
    }
    return l;
}
