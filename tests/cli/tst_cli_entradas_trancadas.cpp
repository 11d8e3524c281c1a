// zolvane-cli with password-locked inputs: one password per locked input from standard input,
// in the order of the inputs; a wrong or missing one refuses the start.

#include "Fixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kSenha = QStringLiteral("chave ção");

fixtures::ToolResult cli(const QStringList& args, const QByteArray& input, const QString& home)
{
    return fixtures::runTool(fixtures::binPath("zolvane-cli"), args, input,
                             {"ZOLVANE_HOME=" + home});
}

// Every file left under the work folder.
QStringList filesUnder(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    return out;
}

class CliTrancadas : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fixtures::makePdf(path("claro.pdf"), 1, "Claro");
        fixtures::makePdf(path("plano1.pdf"), 2, "Primeiro");
        fixtures::makePdf(path("plano2.pdf"), 1, "Segundo");
        fixtures::makeLockedPdf(path("plano1.pdf"), path("um.pdf"), kSenha);
        fixtures::makeLockedPdf(path("plano2.pdf"), path("dois.pdf"), "outra");
        QDir().mkpath(path("saida"));
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir, home;
};

TEST_F(CliTrancadas, PasswordsFromStandardInputInTheOrderOfTheInputs)
{
    const QString saida = path("saida") + "/";
    const struct
    {
        const char* name;
        QStringList args;
        QByteArray input;
        QStringList outputs;
        QStringList texts;
        QString password; // of the outputs
    } cases[] = {
        {"merge",
         {"unir", "--sem-pdfa", "-o", saida + "u.pdf", path("dois.pdf"), path("claro.pdf"),
          path("um.pdf")},
         "outra\n" + kSenha.toUtf8() + "\n",
         {"u.pdf"},
         {"Segundo pagina 1", "Claro pagina 1", "Primeiro pagina 2"},
         {}},
        {"split",
         {"dividir", "--cada", "1", "--sem-pdfa", "-d", saida, path("um.pdf")},
         kSenha.toUtf8() + "\n",
         {"um-Parte1.pdf", "um-Parte2.pdf"},
         {"Primeiro pagina 1", "Primeiro pagina 2"},
         {}},
        {"protect: the locked input's password first, then the new one",
         {"proteger", "-d", saida, path("um.pdf")},
         kSenha.toUtf8() + "\nnova\n",
         {"um-Protegido.pdf"},
         {"Primeiro pagina 2"},
         "nova"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(saida).removeRecursively();
        QDir().mkpath(saida);
        const auto r = cli(c.args, c.input, home.path());
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(QDir(saida).entryList(QDir::Files, QDir::Name), c.outputs);
        QString text;
        for (const auto& o : c.outputs)
            text += fixtures::pdfText(saida + o, 0, c.password);
        for (const auto& t : c.texts)
            EXPECT_TRUE(text.contains(t)) << t.toStdString();
        EXPECT_FALSE((r.out + r.err).contains(kSenha));
        EXPECT_EQ(filesUnder(home.path()), QStringList());
    }
}

TEST_F(CliTrancadas, WrongOrMissingPasswordRefusesTheStart)
{
    const QString saida = path("saida") + "/";
    const struct
    {
        QStringList args;
        QByteArray input;
        QString message;
    } cases[] = {
        {{"unir", "-o", saida + "u.pdf", path("claro.pdf"), path("um.pdf")},
         "errada-42\n",
         "Atenção!\nA senha informada não abre o arquivo:" + path("um.pdf")},
        {{"otimizar", "-d", saida, path("um.pdf"), path("dois.pdf")},
         kSenha.toUtf8() + "\nerrada-42\n",
         "Atenção!\nA senha informada não abre o arquivo:" + path("dois.pdf")},
        {{"exportar", "--tipo", "txt", "-d", saida, path("um.pdf")},
         "",
         "Atenção!\nO arquivo:" + path("um.pdf") +
             " está bloqueado por senha. Desbloqueie o arquivo antes de prosseguir."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.first().toStdString());
        const auto r = cli(c.args, c.input, home.path());
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, c.message + "\n");
        EXPECT_TRUE(QDir(saida).entryList(QDir::Files).isEmpty());
    }
}

} // namespace
