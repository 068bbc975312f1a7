// The exit routine: the one place that writes the password file back, then either returns to
// send mode (when called in setup mode) or clears the installer's leftovers and ends the program.
#include "core/Password_frm.h"

#include "core/Globals.h"
#include "core/HelpTexts.h"
#include "core/InstallerTemp.h"
#include "core/SaveChanges.h"
#include "core/platform/Platform.h"

#include <QPushButton>

namespace kv
{

void Password_frm::onExitClicked()
{
    if (helpTest(cmdExit))
        return;
    exitProgram();
}

bool Password_frm::exitProgram()
{
    // A file that vanished while the program ran is written anew from memory.
    if (!PathExists(defaultPassFilePath()))
        m_holders.chkSaveChanges = true;
    SaveOutcome saved = SaveOutcome::Saved;
    if (m_holders.chkSaveChanges)
        saved = SaveChanges(m_holders, m_holders.chkSend ? SaveWay::Exit : SaveWay::LeaveSetup);
    if (saved == SaveOutcome::Stay)
        return false;
    if (!m_holders.chkSend) {
        HideSetup();
        m_holders.chkSend = true;
        // Changes left unsaved at the user's word stay pending: the exit tries them again.
        if (saved == SaveOutcome::Saved)
            m_holders.chkSaveChanges = false;
        return true;
    }
    EventPump &events = platform().events();
    events.pumpEvents();
    installer::ClearInstallerTemp();
    events.pumpEvents();
    endProgram();
    return true;
}

} // namespace kv
