#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <filesystem>

namespace kv {

// A path as Qt takes it and the user reads it: its bytes decoded as the system encodes file
// names, so that QFile::encodeName gives the same bytes back.
inline QString pathText(const std::filesystem::path &path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

} // namespace kv
