// The dialogs interface with Qt's own dialogs: file masks that match names in any letter case,
// the default button of the questions, where folder pickers start, and Qt's texts in
// Portuguese whatever the locale.

#include "QtPrinters.h"
#include "core/files/FileListRules.h"
#include "ui/app/QtLanguage.h"
#include "ui/common/Dialogs.h"

#include "Fixtures.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs `answer` on the next modal dialog as soon as it is shown (the dialog's own loop runs
// meanwhile); `answer` must close it.
void responder(std::function<void(QWidget*)> answer)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        answer(modal);
    });
    timer->start();
}

// The names a file dialog lists in its folder, sorted, once they are not `before` (the list is
// filled and filtered as the folder is read).
QStringList listados(QFileDialog* dialog, const QStringList& before = {})
{
    auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
    QStringList names;
    (void)QTest::qWaitFor([&] {
        names.clear();
        const QModelIndex root = view->rootIndex();
        for (int i = 0; i < view->model()->rowCount(root); ++i)
            names << view->model()->index(i, 0, root).data().toString();
        names.sort();
        return !names.isEmpty() && names != before;
    });
    return names;
}

TEST(Dialogs, MasksMatchAnyLetterCase)
{
    EXPECT_EQ(Dialogs::caseInsensitiveFilter("Arquivos PDF (*.pdf)"),
              QString("Arquivos PDF (*.[pP][dD][fF])"));
    EXPECT_EQ(Dialogs::caseInsensitiveFilter("Arquivos JPG (*.jpg);;Arquivos JPEG (*.jpeg)"),
              QString("Arquivos JPG (*.[jJ][pP][gG]);;Arquivos JPEG (*.[jJ][pP][eE][gG])"));

    // The same wildcard rules as the dialog's file list, on a case-sensitive file system.
    QTemporaryDir dir;
    for (const char* name : {"a.pdf", "B.PDF", "c.Pdf", "d.pdfx", "e.txt"})
        fixtures::writeFile(dir.filePath(name), "x");
    const QString mask =
        Dialogs::caseInsensitiveFilter("Arquivos PDF (*.pdf)").section('(', 1).chopped(1);
    EXPECT_EQ(QDir(dir.path()).entryList({mask}, QDir::Files, QDir::Name),
              QStringList({"B.PDF", "a.pdf", "c.Pdf"}));
}

// The images tab's open dialog lists its pictures whatever the case of their extension.
TEST(Dialogs, TheImagesDialogListsJpegsInAnyCase)
{
    QTemporaryDir dir;
    for (const char* name : {"a.jpg", "IMG_0010.JPG", "c.Jpg", "d.jpeg", "E.JPEG", "f.png"})
        fixtures::writeFile(dir.filePath(name), "x");
    QStringList jpg, jpeg;
    responder([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_TRUE(dialog);
        jpg = listados(dialog);
        dialog->selectNameFilter(dialog->nameFilters().value(1));
        jpeg = listados(dialog, jpg);
        dialog->reject();
    });
    Dialogs::instance().openFiles(
        nullptr, "Abrir", dialogFilter(listSpec(ListTab::UnirJPG).fileTypes), dir.path(), true);
    EXPECT_EQ(jpg, QStringList({"IMG_0010.JPG", "a.jpg", "c.Jpg"}));
    EXPECT_EQ(jpeg, QStringList({"E.JPEG", "d.jpeg"}));
}

// Enter answers the question's default: No for the plain question, Yes where the answer keeps
// what the user did ("Salvar as configurações ?").
TEST(Dialogs, EnterAnswersTheDefaultOfTheQuestion)
{
    usarPortuguesNoQt();
    for (const bool yesDefault : {false, true}) {
        QString padrao;
        responder([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_TRUE(box);
            padrao = box->defaultButton() ? box->defaultButton()->text() : QString();
            QTest::keyClick(box, Qt::Key_Return);
        });
        Dialogs& d = Dialogs::instance();
        const bool sim = yesDefault ? d.questionYesDefault(nullptr, "Confirmação", " Salvar ? ")
                                    : d.question(nullptr, "Confirmação", " Sair ? ");
        EXPECT_EQ(sim, yesDefault);
        EXPECT_EQ(padrao, yesDefault ? QString("&Sim") : QString("&Não"));
    }
}

// The replace question: its three buttons in order, Enter keeps both, Escape cancels.
TEST(Dialogs, TheChoiceAnswersWithTheButtonPressed)
{
    const QStringList botoes{"Substituir", "Manter os dois", "Cancelar"};
    const struct
    {
        Qt::Key key;
        const char* button; // pressed by name instead of a key
        int expected;
    } cases[] = {{Qt::Key_Return, nullptr, 1},
                 {Qt::Key_Escape, nullptr, 2},
                 {Qt::Key_unknown, "Substituir", 0},
                 {Qt::Key_unknown, "Cancelar", 2}};
    for (const auto& c : cases) {
        QStringList vistos;
        responder([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_TRUE(box);
            for (QAbstractButton* b : box->buttons())
                vistos << b->text();
            if (!c.button) {
                QTest::keyClick(box, c.key);
                return;
            }
            for (QAbstractButton* b : box->buttons())
                if (b->text() == c.button)
                    b->click();
        });
        EXPECT_EQ(Dialogs::instance().choice(nullptr, "Confirmação", "Já existe", botoes, 1, 2),
                  c.expected);
        EXPECT_EQ(vistos, botoes);
    }
}

// The libraries' words wait behind a "Detalhes" button.
TEST(Dialogs, DetailsWaitBehindTheirButton)
{
    usarPortuguesNoQt();
    QStringList botoes;
    QString detalhe;
    responder([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_TRUE(box);
        detalhe = box->detailedText();
        QAbstractButton* detalhes = nullptr;
        (void)QTest::qWaitFor([&] {
            botoes.clear();
            for (QAbstractButton* b : box->buttons()) {
                botoes << b->text();
                if (b->text() == "Detalhes")
                    detalhes = b;
            }
            return detalhes != nullptr;
        });
        ASSERT_TRUE(detalhes);
        detalhes->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return detalhes->text() == "Ocultar detalhes"; }));
        box->button(QMessageBox::Ok)->click();
    });
    Dialogs::instance().messageWithDetails(nullptr, "Aviso", "Falhou.",
                                           "Error: /rangecheck in --pdfmark--");
    EXPECT_TRUE(botoes.contains("Detalhes")) << botoes.join('|').toStdString();
    EXPECT_EQ(detalhe, QString("Error: /rangecheck in --pdfmark--"));
}

// Qt's own texts come in Portuguese also when the system speaks C or English.
TEST(Dialogs, QtSpeaksPortugueseWhateverTheLocale)
{
    QLocale::setDefault(QLocale::c());
    ASSERT_TRUE(usarPortuguesNoQt());
    EXPECT_EQ(QLocale().monthName(1), QString("janeiro"));
    EXPECT_EQ(QLocale().dayName(1), QString("segunda-feira"));
    QMessageBox box(QMessageBox::Question, "Confirmação", "?", QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QString("&Sim"));
    EXPECT_EQ(box.button(QMessageBox::No)->text(), QString("&Não"));

    QFileDialog dialog;
    dialog.setViewMode(QFileDialog::Detail);
    auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_TRUE(tree);
    QStringList colunas;
    for (int i = 0; i < tree->model()->columnCount(); ++i)
        colunas << tree->model()->headerData(i, Qt::Horizontal).toString();
    EXPECT_EQ(colunas.value(0), QString("Nome"));
    EXPECT_EQ(colunas.value(1), QString("Tamanho"));
}

TEST(Dialogs, FolderPickersStartInTheLastFolderThatStillExists)
{
    QTemporaryDir home;
    const QByteArray antigo = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8()); // a home without a "Desktop" folder
    const QString escolhida = home.filePath("escolhida");
    ASSERT_TRUE(QDir().mkpath(escolhida));

    const std::pair<QString, QString> casos[] = {
        {QString(), QDir::homePath()},
        {escolhida, escolhida},
        {home.filePath("sumiu"), QDir::homePath()},
    };
    for (const auto& [ultima, inicio] : casos)
        EXPECT_EQ(Dialogs::folderStart(ultima), inicio) << ultima.toStdString();

    // The picker itself: home first; after a choice, that folder; once it is gone, home again.
    const auto abrir = [](const QString& escolher) {
        QString inicio;
        responder([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_TRUE(dialog);
            inicio = dialog->directory().absolutePath();
            if (escolher.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->setDirectory(escolher);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        const QString escolhido =
            Dialogs::instance().folder(nullptr, "Informe o diretório (pasta)");
        return std::make_pair(inicio, escolhido);
    };
    EXPECT_EQ(abrir(escolhida), std::make_pair(QDir(home.path()).absolutePath(), escolhida));
    EXPECT_EQ(abrir(QString()).first, escolhida);
    ASSERT_TRUE(QDir(escolhida).removeRecursively());
    EXPECT_EQ(abrir(QString()).first, QDir(home.path()).absolutePath());
    qputenv("HOME", antigo);
}

} // namespace
