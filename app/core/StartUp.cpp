// The start-up sequence of the main window: system check, the password file, first run or
// unlock, the Defaults string, and the window shown in send mode.
#include "core/Password_frm.h"

#include "core/Disclaimer_frm.h"
#include "core/FocusHandOver.h"
#include "core/Globals.h"
#include "core/MainLayout.h"
#include "core/SystemCheck.h"
#include "core/UnknownOS_frm.h"
#include "core/platform/Platform.h"
#include "editor/TitleMatch.h"
#include "password/StartupPassword.h"
#include "settings/Tips_frm.h"
#include "store/EntryLine.h"

#include <QApplication>
#include <QPointer>

namespace kv {

namespace {

// The entry for the window the keys are meant for: the one its title names best, else the
// first (also where the desktop tells no title).
int entryForTarget(const std::vector<std::string> &lines)
{
    if (!platform().session().titleKnown)
        return 0;
    const std::string title = platform().focus().rememberedTitle();
    if (title.empty())
        return 0;
    std::vector<std::string_view> descriptions;
    descriptions.reserve(lines.size());
    for (const std::string &line : lines)
        descriptions.push_back(entryline::descriptionOf(line));
    return int(editor::bestTitleMatch(title, descriptions));
}

} // namespace

bool Password_frm::load()
{
    QPointer<Password_frm> self(this);
    m_loading = true;
    const auto finish = [&self](bool goOn) {
        if (!self)
            return false;
        self->m_loading = false;
        if (goOn && !self->m_ended)
            return true;
        self->endProgram();
        return false;
    };

    if (!SystemSupported()) {
        UnknownOS_frm::showModal();
        return finish(false);
    }
    setFormSizeTwips(layout::kSendWidth, layout::kSendHeight);

    const std::filesystem::path path = defaultPassFilePath();
    if (m_holders.txtPath.empty())
        m_holders.txtPath = path;

    // Temporary copies that killed saves left behind are cleared before anything is read.
    platform().files().removeLeftovers(platform().files().origin(path).resolved);

    EventPump &events = platform().events();
    bool needsSetup = false;
    for (;;) {
        // A new list is saved only where this still stands (nothing, or what holds the name).
        m_holders.loadedFile = platform().files().origin(path);
        if (!PathExists(path)) {
            if (!runAgreement())
                return finish(false);
            needsSetup = true;
            break;
        }
        if (!platform().files().isOrdinaryFile(path)) {
            // Something that is not an ordinary file holds the name (a folder, say): set up a
            // new list, without the agreement.
            needsSetup = true;
            break;
        }
        const UnlockOutcome outcome = RunUnlockCycle(*this, path);
        if (!self || m_ended || outcome == UnlockOutcome::EndProgram)
            return finish(false);
        if (outcome == UnlockOutcome::Loaded) {
            buildWindow();
            events.pumpEvents();
            refreshList();
            selectEntry(entryForTarget(m_holders.lstDesc));
            break;
        }
        // The damaged file was set aside: test again, which now finds no file.
    }
    buildWindow();
    if (needsSetup && (!RunFirstTimeSetup(*this) || !self || m_ended))
        return finish(false);

    refreshList();
    applyDefaults();
    if (currentEntry() < 0)
        m_holders.chkFirstTimeSetup = true;
    HideSetup();
    // In the password window's place where it is leaving, taking the keyboard focus from it.
    handover::showInPlace(this);
    return finish(true);
}

bool Password_frm::runAgreement()
{
    QPointer<Password_frm> self(this);
    EventPump &events = platform().events();
    m_holders.chkFistTimeSetup = true;
    events.pumpEvents();
    bool refused = false;
    Disclaimer_frm *window = Disclaimer_frm::showWindow(m_holders);
    const auto connection
        = connect(window, &Disclaimer_frm::disagreed, this, [&refused] { refused = true; });
    events.pumpEvents();
    WaitWhileFormLoaded(QStringLiteral("Disclaimer_frm"), 300);
    disconnect(connection);
    return self && !refused && !m_ended;
}

void Password_frm::openAgreementWindow()
{
    Disclaimer_frm::showWindow(m_holders);
}

void Password_frm::openTipsWindow()
{
    if (QWidget *window = FindForm(QStringLiteral("Tips_frm"))) {
        bringToFront(window);
        return;
    }
    (new Tips_frm)->show();
}

} // namespace kv
