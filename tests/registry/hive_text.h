#pragma once

#include <QByteArray>
#include <QList>

namespace brindle::test {

// Hive files written by hand, in the shape Wine writes them.
inline QByteArray hiveHeader(const QByteArray &relativeTo = "REGISTRY\\\\Machine")
{
    return "WINE REGISTRY Version 2\n;; All keys relative to " + relativeTo + "\n\n#arch=win64\n";
}

// One key's section: the blank line before it, its line, its time and values.
inline QByteArray hiveSection(const QByteArray &escapedPath, const QByteArray &values = {})
{
    return "\n[" + escapedPath + "] 1797263753\n#time=1dd8be3992c6568\n" + values;
}

} // namespace brindle::test
