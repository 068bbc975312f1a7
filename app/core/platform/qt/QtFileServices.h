#pragma once

#include "core/platform/FileServices.h"

namespace kv {

class QtFileServices : public FileServices {
public:
    bool pathExists(const std::filesystem::path &path) override;
    bool isOrdinaryFile(const std::filesystem::path &path) override;
    std::unique_ptr<AtomicWriter> beginAtomicWrite(const std::filesystem::path &path) override;
    bool removeFile(const std::filesystem::path &path) override;
    bool mayReplace(const std::filesystem::path &path) override;
    FileContents readFile(const std::filesystem::path &path, std::size_t maxBytes) override;
};

} // namespace kv
