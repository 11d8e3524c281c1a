// config.ini: built-in values, read and write orders, conversions and the atomic write.

#include "Fixtures.h"
#include "core/settings/SettingsStore.h"
#include "core/signing/StampOptions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Records what the settings were applied to, in order.
class RecordingTarget : public SettingsStore::Target
{
public:
    // Each override appends a "name:value" entry to log, so the tests can compare the order of
    // calls as a list.
    void setDefaultFolder(const QString& f) override { log << "pasta:" + f; }
    void selectTab(int i) override { log << "aba:" + QString::number(i); }
    void setStampShown(bool s) override { log << QString("carimbo:") + (s ? "sim" : "nao"); }
    void setStampLastPage(bool l) override { log << QString("ultima:") + (l ? "sim" : "nao"); }
    void setVerticalIndex(int i) override { log << "vertical:" + QString::number(i); }
    void setHorizontalIndex(int i) override { log << "horizontal:" + QString::number(i); }
    void setOpacity(int v) override { log << "opacidade:" + QString::number(v); }
    void setSizeIndex(int i) override { log << "tamanho:" + QString::number(i); }
    void setImageSideIndex(int i) override { log << "lado:" + QString::number(i); }
    void applyStyle(const QString& n) override { log << "estilo:" + n; }
    QStringList log;
};

QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(SettingsStore, FirstStartUsesBuiltInValues)
{
    QTemporaryDir dir;
    TDadosConfiguracao d;
    // A value set before load is replaced. The expected "pasta:" entry below shows that the
    // built-in folder value is empty.
    d.caminhoarquivos = "lixo";
    SettingsStore::load(d, dir.filePath("config.ini"));
    RecordingTarget t;
    EXPECT_FALSE(SettingsStore::apply(d, t).has_value());
    // The stamp's values are zolvane-cli's defaults: the image shows (85 %), not 0 %.
    const QStringList expected = {"pasta:",     "aba:0",      "carimbo:nao",     "ultima:nao",
                                  "ultima:sim", "vertical:1", "horizontal:2",    "opacidade:85",
                                  "tamanho:1",  "lado:0",     "estilo:Windows10"};
    EXPECT_EQ(t.log, expected);
    const StampOptions cli;
    EXPECT_EQ(d.opacidade.toInt(), cli.opacityPercent);
    EXPECT_EQ(d.posicaovertical.toInt(), int(cli.vertical));
    EXPECT_EQ(d.posicaohorizontal.toInt(), int(cli.horizontal));
    // fonte is stored one lower than the command line's size. The default index 1 therefore
    // matches size 2.
    EXPECT_EQ(d.fonte.toInt() + 1, int(cli.size));
    EXPECT_EQ(d.posicaocarimbo.toInt(), int(cli.imageSide));
    EXPECT_EQ(d.paginaassinatura == "1", cli.page == StampPage::Last);
    EXPECT_EQ(d.relatoriopreview, QString("0"));
    EXPECT_TRUE(d.avisotipotoken.isEmpty());
}

TEST(SettingsStore, RoundTripKeepsValuesExactlyAndWritesKeysInOrder)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("config.ini");
    TDadosConfiguracao d;
    d.caminhoarquivos = "/home/ana/Saída com espaço/";
    d.caminhocarimboassinatura = "/home/ana/carimbo.jpg";
    d.aparencia = "Aqua Light Slate";
    d.abapadrao = "5";
    d.exibircarimbo = "1";
    d.paginaassinatura = "1";
    d.posicaovertical = "1";
    d.posicaohorizontal = "2";
    d.opacidade = "85";
    d.fonte = "1";
    d.posicaocarimbo = "1";
    d.relatoriopreview = "-1";
    d.avisotipotoken = "";
    ASSERT_TRUE(SettingsStore::save(d, ini));

    TDadosConfiguracao back;
    SettingsStore::load(back, ini);
    // Every key in writeOrder must load back to exactly the value saved, including the empty
    // avisotipotoken.
    for (const auto& key : SettingsStore::writeOrder())
        EXPECT_EQ(*back.field(key), *d.field(key)) << key.toStdString();

    QStringList keys;
    // Collects the key of each key=value line in file order. The list must equal writeOrder, so
    // the keys are written in a fixed order.
    for (const auto& line : readAll(ini).split('\n'))
        if (line.contains('='))
            keys << line.left(line.indexOf('='));
    EXPECT_EQ(keys, SettingsStore::writeOrder());
    EXPECT_TRUE(readAll(ini).contains("[DADOS]"));
    EXPECT_TRUE(readAll(ini).contains("avisotipotoken=\n") ||
                readAll(ini).endsWith("avisotipotoken="));
    // The file must start without a byte-order mark.
    EXPECT_FALSE(readAll(ini).startsWith(QChar(0xFEFF)));
}

TEST(SettingsStore, SavingKeepsOtherSectionsAndReordersOurKeys)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("config.ini");
    // The file has another section and our keys out of write order, so the test can check that
    // save keeps the first and reorders the second.
    fixtures::writeFile(ini, "[OUTRA]\nx=1\n[DADOS]\navisotipotoken=0\naparencia=Glow\n");
    TDadosConfiguracao d;
    SettingsStore::load(d, ini);
    EXPECT_EQ(d.avisotipotoken, QString("0"));
    EXPECT_TRUE(d.abapadrao.isEmpty()); // missing from an existing file: empty
    d.abapadrao = "2";
    ASSERT_TRUE(SettingsStore::save(d, ini));
    const QString text = readAll(ini);
    EXPECT_TRUE(text.contains("[OUTRA]\nx=1"));
    // The input had avisotipotoken before aparencia. After saving, write order puts aparencia
    // first.
    EXPECT_LT(text.indexOf("aparencia=Glow"), text.indexOf("avisotipotoken=0"));
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(SettingsStore, MissingTabIndexStopsTheApplyAtThatStep)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("config.ini");
    // The file has no abapadrao, so the tab index loads as empty.
    fixtures::writeFile(ini, "[DADOS]\ncaminhoarquivos=/saida/\nexibircarimbo=1\n"
                             "aparencia=Glow\n");
    TDadosConfiguracao d;
    SettingsStore::load(d, ini);
    RecordingTarget t;
    const auto error = SettingsStore::apply(d, t);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(*error, QString("'' não é um valor inteiro válido"));
    // Apply sets the folder first and stops at the tab step on the empty value. No later setter
    // runs.
    EXPECT_EQ(t.log, QStringList{"pasta:/saida/"});
}

TEST(SettingsStore, FlagAndPageConversions)
{
    const struct
    {
        const char* exibir;
        const char* pagina;
        const char* carimbo;
        const char* ultima;
    } cases[] = {
        {"-1", "0", "carimbo:sim", "ultima:nao"},
        {"true", "7", "carimbo:sim", "ultima:sim"},
        {"FALSE", "1", "carimbo:nao", "ultima:sim"},
        {"0", "-3", "carimbo:nao", "ultima:nao"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exibir);
        TDadosConfiguracao d;
        d.exibircarimbo = c.exibir;
        d.paginaassinatura = c.pagina;
        RecordingTarget t;
        EXPECT_FALSE(SettingsStore::apply(d, t).has_value());
        EXPECT_TRUE(t.log.contains(c.carimbo));
        EXPECT_EQ(t.log.filter("ultima:").last(), QString(c.ultima));
    }
    TDadosConfiguracao bad;
    bad.exibircarimbo = "talvez";
    RecordingTarget t;
    EXPECT_EQ(*SettingsStore::apply(bad, t), QString("'talvez' não é um valor booleano válido"));
    // An invalid flag ends apply at the stamp step, before any last-page call with false.
    EXPECT_FALSE(t.log.contains("ultima:nao"));
}

TEST(SettingsStore, UnwritableLocationIsReportedNotCrashed)
{
    TDadosConfiguracao d;
    // The folder under /proc cannot be created, so save must return false.
    EXPECT_FALSE(SettingsStore::save(d, "/proc/nao-pode/config.ini"));
}

} // namespace
