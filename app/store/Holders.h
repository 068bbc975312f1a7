#pragma once

#include "core/platform/FileIdentity.h"
#include "store/FixedValues.h"

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kv {

struct FileKeys;

// The main window's run-time state, by the names the rest of the program knows it under.
// Texts are code-page byte strings; check boxes are true for 1.
struct Holders {
    std::filesystem::path txtPath;     // the password file
    std::string txtAdmin;              // admin password in clear: key of most file lines
    std::string txtEncryptedAdmin;     // an old-format file's line 2 exactly as read; empty
                                       // for a protected file and once the keys are made
    std::string txtQuestion;           // recovery question
    std::string txtAnswer;             // recovery answer, only when typed in this run
    std::string txtDefaults{fixed::kDefaultDefaults};
    std::string txtSkin = "0";
    std::string txtProgPath;           // target of the entry in the entry form
    std::string txtProgOrWeb = "P";
    bool chkSaveChanges = false;       // the file is written at exit or on leaving setup mode
    bool chkSend = true;               // send mode (false: setup mode)
    bool chkFirstTimeSetup = false;    // no entry was selected at the end of start-up
    bool chkFistTimeSetup = false;     // first run in progress
    std::array<std::string, 4> reserved{std::string(fixed::kNewFileReserved[0]),
                                        std::string(fixed::kNewFileReserved[1]),
                                        std::string(fixed::kNewFileReserved[2]),
                                        std::string(fixed::kNewFileReserved[3])};
    std::vector<std::string> lstDesc;     // the entry list: one entry line per entry
    std::vector<std::string> lstCommands; // the send sequence's queue of items
    // What stood at txtPath when the run read it (or found nothing there), and after every save
    // the file written: the file is saved over only while it is still this one.
    FileOrigin loadedFile;
    // The protected format's keys for txtAdmin (see FileKeys.h): null until a protected file is
    // unlocked or MakeKeys runs. Shared, never changed: a new password gets new keys.
    std::shared_ptr<const FileKeys> keys;
    // This run loaded a file of the old format: it is written in the protected format at the
    // next save.
    bool chkOldFormat = false;
};

} // namespace kv
