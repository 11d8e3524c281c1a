/*
 * Holds the options as one JSON object, addressed by dotted paths with optional array indexes.
 * parsePath splits a path into name and index steps, setAt rebuilds the tree along those steps
 * around a new value, and value() walks the same steps read-only. The typed setters all go through
 * update, and the readers go through value(), so both sides share the same path rules.
 */
#include "core/signing/SigningOptions.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <optional>
#include <vector>

namespace {

// One step of a path: a member name, or an array index.
struct Step
{
    QString name;
    int index = -1; // >= 0 for an array index
};

// For example, "a.b[2].c" gives a, b, [2], c, and "x[1][0]" gives x, [1], [0]. An empty path or an
// empty name, such as in "a..b", "[0]" or "a.[1]", is rejected.
std::optional<std::vector<Step>> parsePath(const QString& path)
{
    std::vector<Step> steps;
    if (path.isEmpty())
        return std::nullopt;
    for (const QString& part : path.split(QLatin1Char('.'))) {
        const int bracket = part.indexOf(QLatin1Char('['));
        const QString name = bracket < 0 ? part : part.left(bracket);
        if (name.isEmpty())
            return std::nullopt;
        steps.push_back({name, -1});
        QString rest = bracket < 0 ? QString() : part.mid(bracket);
        while (!rest.isEmpty()) {
            const int close = rest.indexOf(QLatin1Char(']'));
            // Rejects text after a closing bracket that does not open another index, as in
            // "a[1]b". It also rejects "a[]" (close is 1) and an unclosed "a[1" (close is -1).
            if (!rest.startsWith(QLatin1Char('[')) || close < 2)
                return std::nullopt;
            bool ok = false;
            const int index = rest.mid(1, close - 1).toInt(&ok);
            // Non-numeric, negative and very large indexes fail, so a path cannot grow an array
            // past 100001 elements.
            if (!ok || index < 0 || index > 100000)
                return std::nullopt;
            steps.push_back({QString(), index});
            rest = rest.mid(close + 1);
        }
    }
    return steps;
}

// Returns a new value rather than editing in place. Each level copies its object or array,
// replaces the one child on the path, and hands the copy back up to its parent.
QJsonValue setAt(const QJsonValue& node, const std::vector<Step>& steps, size_t i,
                 const QJsonValue& value)
{
    if (i == steps.size())
        return value;
    const Step& s = steps[i];
    if (s.index < 0) {
        // A member of any other type, or a missing one, is replaced by an empty object before the
        // step is applied.
        QJsonObject obj = node.isObject() ? node.toObject() : QJsonObject();
        obj.insert(s.name, setAt(obj.value(s.name), steps, i + 1, value));
        return obj;
    }
    QJsonArray arr = node.isArray() ? node.toArray() : QJsonArray();
    // For example, setting [3] on a one-element array appends three nulls and then replaces index
    // 3.
    while (arr.size() <= s.index)
        arr.append(QJsonValue());
    arr.replace(s.index, setAt(arr.at(s.index), steps, i + 1, value));
    return arr;
}

} // namespace

bool SigningOptions::update(const QString& path, const QJsonValue& value)
{
    const auto steps = parsePath(path);
    if (!steps)
        return false;
    // A valid path always begins with a name step, so setAt returns an object here.
    root_ = setAt(root_, *steps, 0, value).toObject();
    return true;
}

bool SigningOptions::updateInt(const QString& path, int value)
{
    return update(path, QJsonValue(value));
}

bool SigningOptions::updateBool(const QString& path, bool value)
{
    return update(path, QJsonValue(value));
}

bool SigningOptions::updateString(const QString& path, const QString& value)
{
    return update(path, QJsonValue(value));
}

QJsonValue SigningOptions::value(const QString& path) const
{
    const auto steps = parsePath(path);
    if (!steps)
        return QJsonValue(QJsonValue::Undefined);
    QJsonValue node = root_;
    for (const Step& s : *steps) {
        if (s.index < 0) {
            // The walk stops with Undefined at the first missing member, out-of-range index or
            // node of the wrong kind, without creating anything.
            if (!node.isObject() || !node.toObject().contains(s.name))
                return QJsonValue(QJsonValue::Undefined);
            node = node.toObject().value(s.name);
        } else {
            if (!node.isArray() || node.toArray().size() <= s.index)
                return QJsonValue(QJsonValue::Undefined);
            node = node.toArray().at(s.index);
        }
    }
    return node;
}

QString SigningOptions::stringAt(const QString& path, const QString& fallback) const
{
    const QJsonValue v = value(path);
    return v.isString() ? v.toString() : fallback;
}

int SigningOptions::intAt(const QString& path, int fallback) const
{
    const QJsonValue v = value(path);
    // JSON numbers are stored as doubles, so toInt converts them and falls back to `fallback` as
    // QJsonValue does.
    if (v.isDouble())
        return v.toInt(fallback);
    if (v.isString()) {
        bool ok = false;
        // Surrounding spaces are trimmed, so " 42 " reads as 42. "4.5" or "abc" yields fallback.
        const int n = v.toString().trimmed().toInt(&ok);
        return ok ? n : fallback;
    }
    return fallback;
}

QString SigningOptions::toJson() const
{
    return QString::fromUtf8(QJsonDocument(root_).toJson(QJsonDocument::Compact));
}
