#include "core/settings/SettingsStore.h"

#include "core/platform/FileOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <SimpleIni.h>

namespace {
constexpr const char* kSection = "DADOS";
}

namespace SettingsStore {

QStringList readOrder()
{
    return {"caminhoarquivos",    "caminhocarimboassinatura",
            "avisotipotoken",     "relatoriopreview",
            "aparencia",          "abapadrao",
            "exibircarimbo",      "paginaassinatura",
            "posicaovertical",    "posicaohorizontal",
            "opacidade",          "fonte",
            "posicaocarimbo",     "raizesicpbrasil",
            "raizesgovbr",        "nivelassinatura",
            "politicaassinatura", "servidorcarimbotempo",
            "tempolimiterede"};
}

QStringList writeOrder()
{
    return {"caminhoarquivos",    "caminhocarimboassinatura",
            "aparencia",          "abapadrao",
            "exibircarimbo",      "paginaassinatura",
            "posicaovertical",    "posicaohorizontal",
            "opacidade",          "fonte",
            "posicaocarimbo",     "relatoriopreview",
            "avisotipotoken",     "raizesicpbrasil",
            "raizesgovbr",        "nivelassinatura",
            "politicaassinatura", "servidorcarimbotempo",
            "tempolimiterede"};
}

void load(TDadosConfiguracao& dados, const QString& iniPath)
{
    dados = TDadosConfiguracao{};
    if (!QFileInfo(iniPath).isFile())
        return;
    CSimpleIniA ini;
    ini.SetUnicode(true);
    if (ini.LoadFile(QFile::encodeName(iniPath).constData()) < 0)
        return;
    for (const auto& key : readOrder()) {
        const char* value = ini.GetValue(kSection, key.toUtf8().constData(), "");
        *dados.field(key) = QString::fromUtf8(value ? value : "");
    }
}

bool save(const TDadosConfiguracao& dados, const QString& iniPath)
{
    CSimpleIniA ini;
    ini.SetUnicode(true);
    ini.SetSpaces(false);
    const QByteArray path = QFile::encodeName(iniPath);
    if (QFileInfo(iniPath).isFile())
        ini.LoadFile(path.constData());
    for (const auto& key : writeOrder())
        ini.Delete(kSection, key.toUtf8().constData());
    for (const auto& key : writeOrder())
        ini.SetValue(kSection, key.toUtf8().constData(), dados.field(key)->toUtf8().constData());

    QDir().mkpath(QFileInfo(iniPath).absolutePath());
    const QString temp = temporarySibling(iniPath);
    const QByteArray tempPath = QFile::encodeName(temp);
    if (ini.SaveFile(tempPath.constData(), false) < 0) {
        QFile::remove(temp);
        return false;
    }
    if (!replaceFile(temp, iniPath)) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

std::optional<int> toInteger(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*[+-]?\\d+\\s*$"));
    if (!re.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

std::optional<bool> toBoolean(const QString& text)
{
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    if (auto v = toInteger(text))
        return *v != 0;
    return std::nullopt;
}

QString conversionError(const QString& text, bool boolean)
{
    return boolean ? QStringLiteral("'%1' não é um valor booleano válido").arg(text)
                   : QStringLiteral("'%1' não é um valor inteiro válido").arg(text);
}

std::optional<QString> apply(const TDadosConfiguracao& dados, Target& target)
{
    target.setDefaultFolder(dados.caminhoarquivos);

    const auto tab = toInteger(dados.abapadrao);
    if (!tab)
        return conversionError(dados.abapadrao);
    target.selectTab(*tab);

    const auto stamp = toBoolean(dados.exibircarimbo);
    if (!stamp)
        return conversionError(dados.exibircarimbo, true);
    target.setStampShown(*stamp);

    target.setStampLastPage(false);
    const auto page = toInteger(dados.paginaassinatura);
    if (!page)
        return conversionError(dados.paginaassinatura);
    if (*page > 0)
        target.setStampLastPage(true);

    const struct
    {
        const QString& text;
        void (Target::*set)(int);
    } steps[] = {
        {dados.posicaovertical, &Target::setVerticalIndex},
        {dados.posicaohorizontal, &Target::setHorizontalIndex},
        {dados.opacidade, &Target::setOpacity},
        {dados.fonte, &Target::setSizeIndex},
        {dados.posicaocarimbo, &Target::setImageSideIndex},
    };
    for (const auto& step : steps) {
        const auto v = toInteger(step.text);
        if (!v)
            return conversionError(step.text);
        (target.*step.set)(*v);
    }
    target.setSigningChoice(dados.nivelassinatura, dados.politicaassinatura);
    target.applyStyle(dados.aparencia);
    return std::nullopt;
}

} // namespace SettingsStore
