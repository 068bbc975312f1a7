#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace kv {

// A file written as a whole: nothing reaches the target path until commit() succeeds, and a
// writer destroyed without a successful commit leaves the old file exactly as it was.
class AtomicWriter {
public:
    virtual ~AtomicWriter() = default;
    virtual bool write(std::string_view bytes) = 0;
    virtual bool commit() = 0;
    // Why the last open, write or commit failed, in words a user can act on.
    virtual std::string errorString() const = 0;
};

// A file read whole, or why not.
struct FileContents {
    enum class Status {
        Read,
        Missing, // nothing at the path (or it vanished before it could be opened)
        NotAFile, // a folder, pipe, device or socket: never opened for reading
        TooLarge, // longer than the caller's limit
        Failed, // could not be opened or read; error says why
    };
    Status status = Status::Failed;
    std::string bytes;
    std::string error;
};

class FileServices {
public:
    virtual ~FileServices() = default;
    // True when a file or folder exists at the path.
    virtual bool pathExists(const std::filesystem::path &path) = 0;
    // True when an ordinary file (not a folder) is listed at the path.
    virtual bool isOrdinaryFile(const std::filesystem::path &path) = 0;
    // Starts replacing the file at the path. A new file is created owner-only (0600); an
    // existing one keeps its permissions. Returns a writer whose errorString() says why when
    // the file cannot be started (check it before writing).
    virtual std::unique_ptr<AtomicWriter> beginAtomicWrite(const std::filesystem::path &path) = 0;
    virtual bool removeFile(const std::filesystem::path &path) = 0;
    // True when the user may replace what is at the path with a new file: nothing is there, or
    // an ordinary file (a link to one counts) that the user may write, in a folder the user may
    // write.
    virtual bool mayReplace(const std::filesystem::path &path) = 0;
    // Reads an ordinary file whole, at most maxBytes of it. What is at the path is checked on
    // the opened file itself, so a pipe or device put there in the meantime is never read (and
    // never blocks the caller).
    virtual FileContents readFile(const std::filesystem::path &path, std::size_t maxBytes) = 0;
};

} // namespace kv
