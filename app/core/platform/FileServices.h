#pragma once

#include "core/platform/FileIdentity.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace kv {

// The outcome of writing a whole file.
struct WriteResult {
    // When !ok: what became of the file that stood at the path.
    enum class OldFile {
        Untouched, // never written to: exactly as it was
        Restored, // written to in place, then given back its old bytes (its time changed)
        MayBeDamaged, // written to in place and its old bytes could not be put back
    };
    bool ok = true;
    std::filesystem::path path; // the file that was written, or was to be
    std::string reason; // when !ok: why, in the system's own words
    std::string error; // when !ok: "Could not save <path>: <reason>", for the user
    int errorCode = 0; // when !ok: the system's error number, 0 for a refused check
    // When ok: the file now at the path. When !ok and the old file was written to: that file
    // as this write left it, so that the writer's own attempt is not later taken for someone
    // else's change.
    FileIdentity written;
    OldFile oldFile = OldFile::Untouched;
    // MayBeDamaged: a private copy of the old bytes (empty when none could be made).
    std::filesystem::path keptAt;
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
    // The permissions of every file written unless a caller asks otherwise.
    static constexpr unsigned kOwnerOnly = 0600;

    virtual ~FileServices() = default;
    // True when a file or folder exists at the path.
    virtual bool pathExists(const std::filesystem::path &path) = 0;
    // True when an ordinary file (not a folder) is listed at the path.
    virtual bool isOrdinaryFile(const std::filesystem::path &path) = 0;
    virtual bool removeFile(const std::filesystem::path &path) = 0;
    // True when the user may replace what is at the path with a new file: nothing is there, or
    // an ordinary file (a link to one counts) that the user may write, in a folder the user may
    // write.
    virtual bool mayReplace(const std::filesystem::path &path) = 0;
    // Reads an ordinary file whole, at most maxBytes of it. What is at the path is checked on
    // the opened file itself, so a pipe or device put there in the meantime is never read (and
    // never blocks the caller).
    virtual FileContents readFile(const std::filesystem::path &path, std::size_t maxBytes) = 0;

    // What stands at the path itself; a symbolic link is not followed.
    virtual FileIdentity identify(const std::filesystem::path &path) = 0;
    // What the path leads to (see FileOrigin).
    virtual FileOrigin origin(const std::filesystem::path &path) = 0;

    // Replaces whatever stands at the path by an ordinary file holding exactly the bytes,
    // owner-only (0600) unless the caller asks for other permissions (to keep a user's file's). The
    // new file is written beside the old one, flushed to the disk and renamed over the path, so on
    // any failure the old file stays exactly as it was and the result says why. A symbolic link at
    // the path is replaced, never written through; an existing file that the user may not write (a
    // read-only file) is refused.
    //
    // With `expected`, the write is made only while the path still holds that very thing
    // (checked again just before the rename; None: only where nothing stands, and nothing
    // that appears meanwhile is overwritten). Only such a checked write of an existing file may
    // fall back to writing in place when the folder refuses the new file; that write changes a
    // byte only once the whole new size is reserved on the disk or, where the file system
    // cannot reserve, puts the old bytes back when it fails (see WriteResult::oldFile).
    virtual WriteResult writeFile(const std::filesystem::path &path, std::string_view bytes,
                                  const FileIdentity *expected = nullptr,
                                  unsigned permissions = kOwnerOnly)
        = 0;

    // Removes what saves of the password file at the path left behind when they were killed:
    // the hidden temporary files of writeFile's own naming beside it (".Pw.kvn.kvsave-*.tmp")
    // that begin as a password file does (or are empty or cut short before that could be
    // seen), are the user's own single-link ordinary files, and that no write still running
    // holds. Nothing else is touched, whatever its name. Returns how many it removed.
    virtual int removeLeftovers(const std::filesystem::path &path) = 0;
};

} // namespace kv
