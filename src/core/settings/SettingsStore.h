#pragma once
// Reading and writing "config.ini" (section DADOS) and applying the values, in their fixed
// orders, to whatever shows them.

#include "core/settings/TDadosConfiguracao.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace SettingsStore {

// Keys in the order they are read.
QStringList readOrder();
// Keys in the order they are written.
QStringList writeOrder();

// Puts the built-in values into `dados`, then, when `iniPath` exists, reads the keys from
// section DADOS (a key missing from the file becomes empty).
void load(TDadosConfiguracao& dados, const QString& iniPath);

// Writes the keys, exactly as held, into section DADOS of `iniPath` (other sections
// and keys of an existing file are kept). The file is replaced in one step: a crash during the
// write leaves the old file or the new one. Returns false when it could not be written.
bool save(const TDadosConfiguracao& dados, const QString& iniPath);

// Reads an integer setting the way the program always has: a decimal integer, optionally
// signed; anything else (also empty) does not convert.
std::optional<int> toInteger(const QString& text);
// Reads a flag: any integer (0 false, else true) or the words true/false in any case.
std::optional<bool> toBoolean(const QString& text);

// The message for a value that does not convert.
QString conversionError(const QString& text, bool boolean = false);

// What the values are applied to (the main window, or a test).
class Target
{
public:
    virtual ~Target() = default;
    virtual void setDefaultFolder(const QString& caminhoarquivos) = 0;
    virtual void selectTab(int index) = 0;
    virtual void setStampShown(bool shown) = 0;
    virtual void setStampLastPage(bool lastPage) = 0;
    virtual void setVerticalIndex(int index) = 0;
    virtual void setHorizontalIndex(int index) = 0;
    virtual void setOpacity(int value) = 0;
    virtual void setSizeIndex(int index) = 0;
    virtual void setImageSideIndex(int index) = 0;
    // The sign tab's level and policy, as config.ini names them ("B-T", "AD-RT"); an unknown
    // word leaves the tab's own choice.
    virtual void setSigningChoice(const QString& level, const QString& policy)
    {
        Q_UNUSED(level);
        Q_UNUSED(policy);
    }
    virtual void applyStyle(const QString& name) = 0;
};

// Applies `dados` to `target` in the fixed order. At the first value that does not convert it
// stops and returns the conversion message (the caller shows it); later steps are skipped.
std::optional<QString> apply(const TDadosConfiguracao& dados, Target& target);

} // namespace SettingsStore
