#pragma once

#include <filesystem>

namespace kv
{

class Password_frm;

enum class UnlockOutcome {
    Loaded, // the file is loaded: start-up goes on
    FileRemoved, // the damaged file was set aside: start-up begins again at the existence test
    EndProgram, // the user ended the run (Escape, second empty OK, declined to retry, ...)
};

// The unlock cycle: sets txtPath, shows the startup password window, waits for it to close,
// loads the file with txtAdmin, and handles a wrong password or a damaged file with the user.
UnlockOutcome RunUnlockCycle(Password_frm &main, const std::filesystem::path &path);

// First-time setup: asks for the admin password, the recovery question and its answer and puts
// them in the holders (with chkSaveChanges set). False when the user cancelled: the caller ends
// the program. Writes nothing to disk.
bool RunFirstTimeSetup(Password_frm &main);

} // namespace kv
