#pragma once

#include "core/platform/FileServices.h"

#include <map>
#include <string>
#include <string_view>

namespace kv::fuzz {

// File services over a map of path to bytes, so the writer can be driven without a disk.
// A write replaces a file as a whole.
class MemoryFiles : public FileServices {
public:
    bool pathExists(const std::filesystem::path &path) override { return m_files.count(path); }
    bool isOrdinaryFile(const std::filesystem::path &path) override { return pathExists(path); }
    bool removeFile(const std::filesystem::path &path) override { return m_files.erase(path); }
    bool mayReplace(const std::filesystem::path &) override { return true; }
    FileContents readFile(const std::filesystem::path &path, std::size_t maxBytes) override
    {
        FileContents result;
        const auto it = m_files.find(path);
        if (it == m_files.end())
            result.status = FileContents::Status::Missing;
        else if (it->second.size() > maxBytes)
            result.status = FileContents::Status::TooLarge;
        else
            result = {FileContents::Status::Read, it->second, {}};
        return result;
    }

    FileIdentity identify(const std::filesystem::path &path) override
    {
        FileIdentity id;
        if (const auto it = m_files.find(path); it != m_files.end()) {
            id.kind = FileIdentity::Kind::File;
            id.size = it->second.size();
        }
        return id;
    }
    FileOrigin origin(const std::filesystem::path &path) override
    {
        return {false, path, identify(path)};
    }
    WriteResult writeFile(const std::filesystem::path &path, std::string_view bytes,
                          const FileIdentity *, unsigned) override
    {
        m_files[path] = std::string(bytes);
        WriteResult result;
        result.path = path;
        result.written = identify(path);
        return result;
    }

    // A write here is whole or not at all: it leaves nothing behind.
    int removeLeftovers(const std::filesystem::path &) override { return 0; }

    // The committed bytes at the path (empty when there is none).
    std::string contents(const std::filesystem::path &path) const
    {
        const auto it = m_files.find(path);
        return it == m_files.end() ? std::string() : it->second;
    }

private:
    std::map<std::filesystem::path, std::string> m_files;
};

} // namespace kv::fuzz
