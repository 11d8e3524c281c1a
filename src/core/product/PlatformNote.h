#pragma once
// The line under the version on the splash and about windows: the system this build is for.

#include <QString>
#include <QtGlobal>

// "(para Linux)" on Linux; empty where the program has no such line.
inline QString platformNote()
{
#if defined(Q_OS_LINUX)
    return QStringLiteral("(para Linux)");
#else
    return QString();
#endif
}
