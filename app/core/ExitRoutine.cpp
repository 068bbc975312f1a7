// The exit routine: the one place that writes the password file back, then either returns to
// send mode (when called in setup mode) or clears the installer's leftovers and ends the program.
#include "core/Password_frm.h"

#include "core/Globals.h"
#include "core/HelpTexts.h"
#include "core/InstallerTemp.h"
#include "core/platform/Platform.h"
#include "store/PassFile.h"

#include <QPushButton>

namespace kv
{

void Password_frm::onExitClicked()
{
    if (helpTest(cmdExit))
        return;
    exitProgram();
}

bool Password_frm::saveIfPending()
{
    if (!m_holders.chkSaveChanges)
        return true;
    const SaveResult result
        = SavePassFile(m_holders.txtPath, m_holders, platform().random(), platform().files());
    if (result.ok)
        return true;
    // The old file is untouched (the write is atomic) and the list is still in memory: say so,
    // and let the caller stay where it is so the user can put things right and try again.
    platform().msgBox(QString::fromStdString(result.error)
            + QStringLiteral("\n\nYour passwords were not saved. Keyvane stays open "
                             "with your changes; free some space or correct the "
                             "folder's permissions, then try again."),
        MsgButtons::OK, MsgIcon::Critical, QStringLiteral("Keyvane"));
    return false;
}

bool Password_frm::exitProgram()
{
    // A file that vanished while the program ran is written anew from memory.
    if (!PathExists(defaultPassFilePath()))
        m_holders.chkSaveChanges = true;
    if (!saveIfPending())
        return false;
    if (!m_holders.chkSend) {
        HideSetup();
        m_holders.chkSend = true;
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
