#pragma once

#include "core/platform/Platform.h"
#include "core/platform/qt/QtFileServices.h"

#include <QString>

#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <vector>

namespace kv::test {

// One thing the program did on the desktop, in the order it happened.
struct DesktopEvent {
    enum class Kind {
        MessageBox,
        InputBox,
        Wait,
        Pump,
        Keys,
        StartProgram,
        OpenAddress,
        FileDialog,
        FolderBrowser, // text: the path chosen (empty: nothing); title: the browser's title
        Restart,
        ListenerStart, // text: the listener program
        ListenerStatus, // text: the desktop entry asked about
    };
    Kind kind = Kind::Pump;
    QString text;  // message or prompt
    QString title;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::OK;
    bool secondIsDefault = false;
    int ms = 0;      // Wait
    QString answer;  // what the scripted user answered (button name, typed text, chosen file)
    QString defaultText; // InputBox: the text the box opened with
};

// The scripted desktop: a Platform whose dialogs answer from queues, whose clock is virtual
// (waits return at once and advance it), and which records everything as one timeline. Files
// are real (in a folder the test owns), with a seam to make the next save fail part-way.
class ScriptedDesktop {
public:
    // programTitle: the title of boxes that have none of their own.
    explicit ScriptedDesktop(std::filesystem::path programFolder,
                             const QString &programTitle = QStringLiteral("Keyvane"));
    ~ScriptedDesktop();

    Platform &platform() { return *m_platform; }

    // Answers for the next boxes, in order. An unanswered message box takes its default
    // button; an unanswered input box is cancelled (empty text).
    void answer(MsgResult result) { m_msgAnswers.push_back(result); }
    void type(const QString &text) { m_inputAnswers.push_back(text); }
    // The next input box is answered with OK on the text it opened with.
    void acceptShown() { m_inputAnswers.push_back(std::nullopt); }
    // Runs at the next wait, as if the user did it while the program waited.
    void atNextWait(std::function<void()> action) { m_waitActions.push_back(std::move(action)); }
    // The next atomic write fails after this many successful writes (0: at the first).
    void failNextSaveAfterWrites(int writes) { m_failAfterWrites = writes; }
    // The user's choice in the next file dialog (an unanswered dialog is cancelled).
    void chooseFile(const FileDialogAnswer &answer) { m_fileAnswers.push_back(answer); }
    // What the program asked of the last file dialog it showed.
    const FileDialogRequest &lastFileDialog() const { return m_lastFileDialog; }

    // The user's choice in the next folder browser (an unanswered browser is cancelled).
    void chooseFolder(const QString &folder) { m_folderAnswers.push_back(folder); }
    // What the hotkey listener answers to every status question (default: the key is grabbed).
    void setHotkeyStatus(const HotkeyStatus &status) { m_hotkeyStatus = status; }

    // Whether keystrokes can be synthesized on this desktop (true unless a test says not).
    void setKeysAvailable(bool available) { m_keysAvailable = available; }

    const std::vector<DesktopEvent> &timeline() const { return m_timeline; }
    void record(const DesktopEvent &event) { m_timeline.push_back(event); }
    std::vector<DesktopEvent> messageBoxes() const;
    std::uint32_t now() const { return m_clock; }
    int pendingAnswers() const { return int(m_msgAnswers.size() + m_inputAnswers.size()); }

private:
    class Events;
    class Boxes;
    class Random;
    class Files;
    class Folder;
    class Keys;
    class Launch;
    class FileDialogs;
    class Installer;
    friend class Events;
    friend class Boxes;
    friend class Files;

    std::vector<DesktopEvent> m_timeline;
    std::deque<MsgResult> m_msgAnswers;
    std::deque<std::optional<QString>> m_inputAnswers;
    std::deque<std::function<void()>> m_waitActions;
    std::deque<FileDialogAnswer> m_fileAnswers;
    std::deque<QString> m_folderAnswers;
    HotkeyStatus m_hotkeyStatus{HotkeyStatus::State::Grabbed, {}};
    FileDialogRequest m_lastFileDialog;
    std::optional<int> m_failAfterWrites;
    std::uint32_t m_clock = 1000;
    int m_idleWaits = 0;
    bool m_keysAvailable = true;
    std::filesystem::path m_folder;

    std::unique_ptr<Events> m_events;
    std::unique_ptr<Boxes> m_boxes;
    std::unique_ptr<Random> m_random;
    std::unique_ptr<Files> m_files;
    std::unique_ptr<Folder> m_folderService;
    std::unique_ptr<Keys> m_keys;
    std::unique_ptr<Launch> m_launcher;
    std::unique_ptr<FileDialogs> m_fileDialogs;
    std::unique_ptr<Installer> m_installer;
    std::unique_ptr<Platform> m_platform;
};

QString buttonName(MsgResult result);
DesktopEvent desktopEvent(DesktopEvent::Kind kind, const QString &text = {},
                          const QString &title = {});

} // namespace kv::test
