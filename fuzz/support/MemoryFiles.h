#pragma once

#include "core/platform/FileServices.h"

#include <map>
#include <string>

namespace kv::fuzz {

// File services over a map of path to bytes, so the writer can be driven without a disk.
// Keeps the atomic contract: a file changes only at a successful commit.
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

    std::unique_ptr<AtomicWriter> beginAtomicWrite(const std::filesystem::path &path) override
    {
        return std::make_unique<Writer>(m_files, path);
    }

    // The committed bytes at the path (empty when there is none).
    std::string contents(const std::filesystem::path &path) const
    {
        const auto it = m_files.find(path);
        return it == m_files.end() ? std::string() : it->second;
    }

private:
    class Writer : public AtomicWriter {
    public:
        Writer(std::map<std::filesystem::path, std::string> &files, std::filesystem::path path)
            : m_files(files), m_path(std::move(path))
        { }
        bool write(std::string_view bytes) override
        {
            m_pending += bytes;
            return true;
        }
        bool commit() override
        {
            m_files[m_path] = std::move(m_pending);
            return true;
        }
        std::string errorString() const override { return {}; }

    private:
        std::map<std::filesystem::path, std::string> &m_files;
        std::filesystem::path m_path;
        std::string m_pending;
    };

    std::map<std::filesystem::path, std::string> m_files;
};

} // namespace kv::fuzz
