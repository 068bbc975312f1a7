#pragma once

#include "core/platform/FileServices.h"

namespace kv {

class QtFileServices : public FileServices {
public:
    bool pathExists(const std::filesystem::path &path) override;
    bool isOrdinaryFile(const std::filesystem::path &path) override;
    bool removeFile(const std::filesystem::path &path) override;
    bool mayReplace(const std::filesystem::path &path) override;
    FileContents readFile(const std::filesystem::path &path, std::size_t maxBytes) override;
    FileIdentity identify(const std::filesystem::path &path) override;
    FileOrigin origin(const std::filesystem::path &path) override;
    WriteResult writeFile(const std::filesystem::path &path, std::string_view bytes,
                          const FileIdentity *expected = nullptr,
                          unsigned permissions = kOwnerOnly) override;
    int removeLeftovers(const std::filesystem::path &path) override;
};

} // namespace kv
