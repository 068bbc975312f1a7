#pragma once

#include "store/Cp1252.h"

#include <QByteArray>
#include <QtTest>

#include <string>

namespace kv::test {

// Test texts are written in UTF-8 and turned into code-page bytes here.
inline std::string cp(const char *utf8)
{
    auto bytes = cp1252::fromUtf8(utf8);
    if (!bytes)
        qFatal("test text not in the code page: %s", utf8);
    return *bytes;
}

} // namespace kv::test

// Shows code-page byte strings readably when a QCOMPARE fails.
namespace std {
inline char *toString(const std::string &s)
{
    return QTest::toString(QString::fromStdString(kv::cp1252::toUtf8(s)));
}
} // namespace std
