// Files dragged from the file manager onto the main window: a drop anywhere on the window
// does what a paste of the same files does on the current tab.

#include "MainWindowFixture.h"

#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

namespace {

using Arrastar = MainWindowTest;

// What a paste or drop leaves on the window: the list or the file edit, the count labels and
// the start buttons.
QStringList estado(TfrmPrincipal& w)
{
    QStringList out;
    for (QListWidget* l : w.findChildren<QListWidget*>())
        for (int i = 0; i < l->count(); ++i)
            out << l->objectName() + ": " + l->item(i)->text();
    for (const char* nome : {"edtArquivoDividir", "edtArquivoExportar", "stctxtlblTotal",
                             "stctxtTotalOtimizado", "stctxtTotalProteger", "stctxtTotalJPG"}) {
        auto* c = w.findChild<QWidget*>(nome);
        out << QString(nome) + ": " +
                   (qobject_cast<QLineEdit*>(c) ? qobject_cast<QLineEdit*>(c)->text()
                                                : qobject_cast<QLabel*>(c)->text());
    }
    for (const char* nome :
         {"btbtnSalvarPDF", "btbtnOtimizar", "btbtnProteger", "btbtnSalvarPDFJPG"})
        out << QString(nome) + (w.findChild<QPushButton*>(nome)->isEnabled() ? " on" : " off");
    return out;
}

// Drags `mime` over `target` and drops it there, as the file manager does; whether the window
// took the drop.
bool soltar(QWidget* target, const QMimeData& mime)
{
    const QPointF ponto(target->width() / 2.0, target->height() / 2.0);
    QDragEnterEvent entrar(ponto.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &entrar);
    QDropEvent drop(ponto, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return entrar.isAccepted() && drop.isAccepted();
}

TEST_F(Arrastar, ADropDoesWhatAPasteOfTheSameFilesDoes)
{
    criar();
    mostrar();
    const QString a = pdf("a.pdf"), b = pdf("b.PDF"), foto = outro("foto.JPG");
    const QString txt = outro("leia.txt");
    const struct
    {
        int tab;
        const char* target; // where the files are dropped
        QStringList files;
    } casos[] = {
        {0, "lstbxArquivos", {b, txt, a}}, {0, "stctxtDescricaoUNIR", {a, b}},
        {0, "grpbxInformacoes", {b}},      {1, "edtArquivoDividir", {foto, txt, b, a}},
        {2, "btbtnExportar", {a}},         {3, "lstbxArquivosOtimizar", {foto, txt}},
        {4, "mskdtSenha", {a, b}},         {6, "lstbxArquivosJPG", {foto, a, foto}},
    };
    // Every list holds a file and the file edits are empty: a paste replaces what is there.
    const auto reiniciar = [&](int tab) {
        for (ListTab t : {ListTab::Unir, ListTab::Otimizar, ListTab::Proteger, ListTab::Assinar,
                          ListTab::UnirJPG}) {
            w->painelDaLista(t)->limparLista();
            w->painelDaLista(t)->receberArquivos({a, foto});
        }
        for (const char* edit : {"edtArquivoDividir", "edtArquivoExportar"})
            ctl<QLineEdit>(edit)->clear();
        ctl<QTabWidget>("pgcntrlPrincipal")->setCurrentIndex(tab);
        QApplication::clipboard()->clear();
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.target);
        reiniciar(c.tab);
        const QStringList antes = estado(*w);
        copiar(c.files);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        const QStringList colado = estado(*w);
        ASSERT_NE(colado, antes);

        // The same files dropped instead.
        reiniciar(c.tab);
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& f : c.files)
            urls << QUrl::fromLocalFile(f);
        mime.setUrls(urls);
        mime.setText(urls.first().toString()); // file managers add the names as text too
        EXPECT_TRUE(soltar(ctl<QWidget>(c.target), mime));
        EXPECT_EQ(estado(*w), colado);
        EXPECT_EQ(ctl<QLineEdit>("mskdtSenha")->text(), QString()); // no name typed into it
    }
}

TEST_F(Arrastar, ADragWithoutFilesIsLeftAlone)
{
    criar();
    mostrar();
    const QString a = pdf("a.pdf");
    w->painelDaLista(ListTab::Unir)->receberArquivos({a});
    const QStringList antes = estado(*w);
    QMimeData texto;
    texto.setText("um texto qualquer");
    QMimeData web;
    web.setUrls({QUrl("https://zolvane.com.br/manual.pdf")});
    for (const QMimeData* mime : {&texto, &web}) {
        EXPECT_FALSE(soltar(ctl<QListWidget>("lstbxArquivos"), *mime));
        EXPECT_EQ(estado(*w), antes);
    }
}

} // namespace
