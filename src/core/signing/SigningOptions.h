#pragma once
// The signing options object: a JSON object whose members are set by dotted paths
// ("appearance.text[0]"), each keeping the JSON type it was set with.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

class SigningOptions
{
public:
    // Set (or create) the member that `path` names: names separated by ".", each optionally
    // followed by array indexes in square brackets ("a.b[2].c"). Missing objects and arrays on
    // the way are created; an array grows with nulls up to the index; a member of another type
    // on the way is replaced. Returns false (and changes nothing) for a malformed path.
    bool updateInt(const QString& path, int value);
    bool updateBool(const QString& path, bool value);
    bool updateString(const QString& path, const QString& value);

    // The member at `path` (Undefined when there is none or the path is malformed).
    QJsonValue value(const QString& path) const;
    // Shorthands for reading: the string member (or `fallback`), the integer member (a string
    // holding a whole number also counts), the boolean member.
    QString stringAt(const QString& path, const QString& fallback = QString()) const;
    int intAt(const QString& path, int fallback = 0) const;
    bool contains(const QString& path) const { return !value(path).isUndefined(); }

    const QJsonObject& object() const { return root_; }
    // The compact JSON text of the object.
    QString toJson() const;

private:
    bool update(const QString& path, const QJsonValue& value);

    QJsonObject root_;
};
