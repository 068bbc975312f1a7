#include "setup/InstallSequence.h"

#include "ShortcutResult.h"
#include "SpecialFolders.h"
#include "core/Globals.h"
#include "core/InstallerTemp.h"
#include "core/platform/Platform.h"
#include "core/platform/qt/PathText.h"
#include "setup/InstallFiles.h"
#include "setup/InstallRules.h"
#include "setup/Setup1_frm.h"
#include "setup/ShortcutLibrary.h"
#include "store/Cp1252.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>

#include <cerrno>
#include <cstring>

namespace kv::installer {

// Takes the folder from txtJustPath, which has no final slash, so the folder must be chosen before
// this object is made.
InstallSequence::InstallSequence(Setup1_frm &form)
    : m_form(form)
    , m_setupFolder(platform().folder().programFolder())
    , m_installFolder(QFile::encodeName(form.txtJustPath->text()).toStdString())
{
}

// run() keeps control from the click on OK until the end, so the new percentage is painted only
// because events are pumped here.
void InstallSequence::progress(int percent)
{
    m_form.lblProgress->setText(QStringLiteral("Installation Progress:  %1%").arg(percent));
    platform().events().pumpEvents();
}

void InstallSequence::wait(int ms)
{
    WaitMs(ms);
}

// Copies one file from the setup folder and throws Stop on failure, so callers need no check but
// must be inside run()'s try block. A missing source gives number 2 (ENOENT), and stop() shows "2
// Cannot copy ...".
void InstallSequence::copy(const char *name, const std::filesystem::path &target, mode_t mode)
{
    const std::filesystem::path source = m_setupFolder / name;
    // The texts go into one arg() call, which fills all places at once: a path that itself
    // contains "%2" is not filled in again.
    if (const int error = CopyReplacing(source, target, mode))
        throw Stop {error,
                    QStringLiteral("Cannot copy %1 to %2: %3")
                        .arg(pathText(source), pathText(target),
                             QString::fromLocal8Bit(std::strerror(error)))};
    platform().events().pumpEvents();
}

void InstallSequence::run()
{
    const QString hotkey = m_form.cboHotkey->currentText();
    // The box is editable, so any text can arrive here. The check comes before anything is created
    // or copied, and the window stays open for another try. makeShortcuts relies on it when it
    // takes the first character of the hotkey.
    if (!IsValidHotkey(hotkey.toStdString())) {
        platform().msgBox(QStringLiteral("The Hotkey must be A through Z"), MsgButtons::OK,
                          MsgIcon::Information, QStringLiteral("Invalid Hotkey"));
        m_form.cboHotkey->setEditText(QStringLiteral("P"));
        m_form.cboHotkey->setFocus();
        return;
    }

    m_form.lblProgress->show();
    platform().events().pumpEvents();
    wait(100);
    progress(10);
    // Each override needs one restore: stop() does it after a failure, and the line before
    // finish() does it after success.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // A folder someone else owns or that cannot be made private could have the programs
        // the hotkey starts replaced by another user: nothing is installed there.
        if (const int error = m_form.CreateNewDirectory(m_form.txtJustPath->text()))
            throw Stop {error,
                        QStringLiteral("The install folder %1 cannot be used: %2")
                            .arg(pathText(m_installFolder),
                                 error == EPERM
                                     ? QStringLiteral("it belongs to another user, or cannot be "
                                                      "made private to you")
                                     : QString::fromLocal8Bit(std::strerror(error)))};
        platform().events().pumpEvents();
        wait(700);
        copy(kProgram, m_installFolder / kProgram, 0755);
        copy(kPrintModule, m_installFolder / kPrintModule, 0644);
        copy(kWaylandModule, m_installFolder / kWaylandModule, 0644);
        wait(700);

        progress(20);
        // The result is kept until the folder's path is known, so that the message can name it.
        // Nothing is copied into the folder before that check.
        const int tempError = MakeInstallerTemp();
        platform().events().pumpEvents();
        wait(700);

        progress(40);
        const std::filesystem::path temp = InstallerTempFolder();
        // A temporary folder that is not ours could hold a library planted by someone else.
        if (tempError)
            throw Stop {tempError,
                        QStringLiteral("The temporary folder %1 cannot be used: %2")
                            .arg(pathText(temp), QString::fromLocal8Bit(std::strerror(tempError)))};
        // makeShortcuts loads the library from this copy, so the copy has to be complete before it
        // is called.
        copy(kShortcutLibraryName.data(), temp / kShortcutLibraryName, 0700);
        wait(300);
        // Beside the program goes what it needs at run time here: the hotkey listener (the
        // toolkit's libraries come from the system).
        copy(kListener, m_installFolder / kListener, 0755);
        wait(300);

        progress(70);
        copy(kReadme, m_installFolder / kReadme, 0644);
        wait(300);

        // This comes after the copies because the entries point to the installed program and
        // listener, and the listener may be started at once. Apart from a library that cannot be
        // bound, trouble in here is noted in m_problems and does not end the install.
        makeShortcuts(hotkey);
        progress(100);
    } catch (const Stop &failure) {
        stop(failure);
        return;
    }
    // The normal cursor is back before finish() asks its question.
    QApplication::restoreOverrideCursor();
    finish(hotkey);
}

void InstallSequence::makeShortcuts(const QString &hotkey)
{
    const ShortcutLibrary library(InstallerTempFolder() / kShortcutLibraryName);
    if (!library.isBound())
        throw Stop {library.errorNumber(), QString::fromStdString(library.error())};

    // The library takes Western code-page texts.
    const std::filesystem::path program = m_installFolder / kProgram;
    const auto programText = cp1252::fromUtf8(program.string());
    if (!programText) {
        m_hotkey.problems << QStringLiteral("The shortcut for Ctrl+Alt+%1 could not be created: "
                                            "the install folder's name has characters a "
                                            "shortcut cannot hold. Choose another folder.")
                                 .arg(hotkey);
        return;
    }

    const std::int32_t made
        = library.createShortcut(kProgramsFolder, kShortcut, *programText, hotkey.toStdString());
    if (made != shortcut::kOk) {
        m_hotkey.problems << QStringLiteral("The shortcut for Ctrl+Alt+%1 could not be created: "
                                            "%2.")
                                 .arg(hotkey, QString::fromStdString(shortcut::describe(made)));
        return;
    }
    // The session's registrar gives the key to whatever serves hotkeys here.
    m_hotkey = platform().hotkey().registerKey(hotkey.at(0).toLatin1(), program);
}

void InstallSequence::finish(const QString &hotkey)
{
    QString text;
    MsgIcon icon = MsgIcon::None;
    if (m_hotkey.problems.isEmpty()) {
        // Every way this installer registers the key was confirmed by the service that serves
        // it: the key works now, and nothing waits for a restart.
        text = QStringLiteral("Setup Completed Successfully\n\nThe hotkey works now: you bring "
                              "up Keyvane by pressing  Ctrl  Alt  ")
            + hotkey
            + (m_hotkey.registered.isEmpty() ? QString()
                                             : QStringLiteral("\n\n") + m_hotkey.registered);
    } else {
        // The files are in place, but the hotkey is not: say what failed and why.
        text = QStringLiteral("Setup copied Keyvane to %1, but its hotkey is not ready:\n\n")
                   .arg(m_form.txtPath->text())
            + m_hotkey.problems.join(QStringLiteral("\n\n"));
        icon = MsgIcon::Exclamation;
    }
    if (!m_hotkey.restartHelps) {
        platform().msgBox(text, MsgButtons::OK, icon, QStringLiteral("Setup Complete"));
        m_form.close();
        return;
    }
    // No is the default: a restart on a stray Enter would lose whatever the user has open.
    const bool restartNow
        = platform().msgBox(text + QStringLiteral("\n\nDo you want to restart your computer now?"),
                            MsgButtons::YesNo, icon, QStringLiteral("Setup Complete"), true)
        == MsgResult::Yes;
    if (restartNow) {
        std::string why;
        if (!platform().restart().restart(why))
            platform().msgBox(QStringLiteral("The computer could not be restarted: %1")
                                  .arg(QString::fromStdString(why)),
                              MsgButtons::OK, MsgIcon::Exclamation);
    }
    m_form.close();
}

// Shows number and description in one line, such as "453 Can't find DLL entry point ...", then
// undoes the wait cursor set in run() and closes the window. It must run only after that cursor
// was set.
void InstallSequence::stop(const Stop &failure)
{
    platform().msgBox(QString::number(failure.number) + QLatin1Char(' ') + failure.description);
    QApplication::restoreOverrideCursor();
    m_form.close();
}

} // namespace kv::installer
