#pragma once

#include "core/platform/Platform.h"
#include "core/platform/qt/QtFileServices.h"
#include "support/RecordingPrinter.h"

#include <QString>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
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
        PrintDialog, // text: the printer the dialog was pre-set to; answer: the chosen one
        HotkeyRegistered, // text: the program the hotkey was to start; title: its letter
    };
    Kind kind = Kind::Pump;
    QString text;  // message or prompt
    QString title;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::OK;
    bool secondIsDefault = false;
    int ms = 0;      // Wait
    QString answer;  // what the scripted user answered (button name, typed text, chosen file,
                     // chosen printer)
    QString defaultText; // InputBox: the text the box opened with
    bool withoutWaiting = false; // Keys: sent at once, not waiting for keys the user holds
    bool guarded = false; // Keys: typed only while the focus guard said the window was there
    KeystrokeSender::Sent sent = KeystrokeSender::Sent::All; // Keys: what the sender answered
};

// Where the focus was when the program started, as the scripted focus guard remembers it.
enum class RememberedFocus {
    Window, // an application window: the one the keys are meant for
    NoWindow, // no application window had the focus
    OwnWindow, // a window of a running Keyvane had it
};

// The scripted desktop: a Platform whose dialogs answer from queues, whose clock is virtual
// (waits return at once and advance it), and which records everything as one timeline. Files
// are real (in a folder the test owns), with a seam to make the next save fail.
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
    // The next file write fails with this system error (errno), leaving the disk untouched.
    void failNextSave(int error) { m_failNextWrite = error; }
    // The user's choice in the next file dialog (an unanswered dialog is cancelled).
    void chooseFile(const FileDialogAnswer &answer) { m_fileAnswers.push_back(answer); }
    // What the program asked of the last file dialog it showed.
    const FileDialogRequest &lastFileDialog() const { return m_lastFileDialog; }

    // The user's choice in the next folder browser (an unanswered browser is cancelled).
    void chooseFolder(const QString &folder) { m_folderAnswers.push_back(folder); }
    // How registering the hotkey comes out (default: the key works, with nothing to add).
    void setHotkeyRegistration(const HotkeyRegistration &answer) { m_hotkeyAnswer = answer; }

    // The installed printers (none unless a test names them); the first is current at first.
    void setPrinters(const QStringList &deviceNames);
    // The user's choice in the next print dialog (an unanswered dialog is cancelled); a choice
    // without a device name keeps the printer the dialog was pre-set to.
    void choosePrinter(const PrintDialogAnswer &answer) { m_printAnswers.push_back(answer); }
    // Printers refuse double-sided printing unless a test allows it.
    void setDuplexSupported(bool supported) { m_duplexSupported = supported; }
    // The next print document cannot be opened.
    void failNextPrintDocument(const PrintError &error) { m_openFailure = error; }
    // Runs on the next print document when it is opened (e.g. to make it fail part-way).
    void onNextPrintDocument(std::function<void(RecordingPrinter &)> setUp)
    {
        m_documentSetUp = std::move(setUp);
    }
    // What the last print dialog was asked to show; the printer the program has made current;
    // every document opened, in order, with what was printed on it.
    const PrintDialogRequest &lastPrintDialog() const { return m_lastPrintDialog; }
    const PrinterSetup &currentPrinter() const { return m_currentPrinter; }
    const std::vector<std::shared_ptr<RecordingPrinter>> &printJobs() const { return m_printJobs; }
    const PageSetup &lastPageSetup() const { return m_lastPageSetup; }

    // Whether keystrokes can be synthesized on this desktop (true unless a test says not).
    void setKeysAvailable(bool available) { m_keysAvailable = available; }
    // Why keystrokes cannot be synthesized, as the sender of such a desktop says (empty unless
    // a test says otherwise).
    void setKeysUnavailableReason(std::string reason)
    {
        m_keysUnavailableReason = std::move(reason);
    }

    // Caps Lock as the keyboard has it now (unknown unless a test says); a change is told to
    // whoever follows the state, as a real keyboard's is.
    void setCapsLock(std::optional<bool> on);

    // The title of the window that had the focus when the program started (none unless a test
    // names one).
    void setTargetTitle(std::string title) { m_targetTitle = std::move(title); }
    // Where the focus was when the program started (an application window unless a test says).
    void setRememberedFocus(RememberedFocus focus) { m_rememberedFocus = focus; }
    // How many times the focus guard finds the remembered window still focused before it has
    // lost the focus for good; -1 (the default): it never loses it. Each look of the send
    // sequence counts; the sender's own looks within a text are not made.
    void setFocusChecksBeforeLoss(int checks) { m_focusChecksBeforeLoss = checks; }
    // The sender types this many texts whole, then answers the next one with `why` (after
    // which it types again); -1 (the default): every text is typed.
    void stopSendAfter(int texts, KeystrokeSender::Sent why)
    {
        m_sendsBeforeStop = texts;
        m_stopWith = why;
    }
    // What the sender's beginSend answers: empty (the default) to go ahead.
    void setSendRefusal(std::string refusal) { m_sendRefusal = std::move(refusal); }
    // Puts the sender's beginSend (with the texts it is handed, "|"-separated) and endSend on
    // the timeline, as "begin ..." and "end".
    void traceSends(bool on) { m_traceSends = on; }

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
    class Focus;
    class Launch;
    class FileDialogs;
    class Printing;
    class Installer;
    class CapsLock;
    friend class Events;
    friend class Boxes;
    friend class Files;

    std::vector<DesktopEvent> m_timeline;
    std::deque<MsgResult> m_msgAnswers;
    std::deque<std::optional<QString>> m_inputAnswers;
    std::deque<std::function<void()>> m_waitActions;
    std::deque<FileDialogAnswer> m_fileAnswers;
    QStringList m_printers;
    PrinterSetup m_currentPrinter;
    std::deque<PrintDialogAnswer> m_printAnswers;
    PrintDialogRequest m_lastPrintDialog;
    PageSetup m_lastPageSetup;
    std::optional<PrintError> m_openFailure;
    std::function<void(RecordingPrinter &)> m_documentSetUp;
    std::vector<std::shared_ptr<RecordingPrinter>> m_printJobs;
    bool m_duplexSupported = false;
    std::deque<QString> m_folderAnswers;
    HotkeyRegistration m_hotkeyAnswer;
    FileDialogRequest m_lastFileDialog;
    std::optional<int> m_failNextWrite;
    std::uint32_t m_clock = 1000;
    int m_idleWaits = 0;
    bool m_keysAvailable = true;
    std::string m_keysUnavailableReason;
    std::string m_targetTitle;
    RememberedFocus m_rememberedFocus = RememberedFocus::Window;
    int m_focusChecksBeforeLoss = -1;
    int m_sendsBeforeStop = -1;
    KeystrokeSender::Sent m_stopWith = KeystrokeSender::Sent::NotTaken;
    std::string m_sendRefusal;
    bool m_traceSends = false;
    std::filesystem::path m_folder;

    std::unique_ptr<Events> m_events;
    std::unique_ptr<Boxes> m_boxes;
    std::unique_ptr<Random> m_random;
    std::unique_ptr<Files> m_files;
    std::unique_ptr<Folder> m_folderService;
    std::unique_ptr<Keys> m_keys;
    std::unique_ptr<Focus> m_focus;
    std::unique_ptr<Launch> m_launcher;
    std::unique_ptr<FileDialogs> m_fileDialogs;
    std::unique_ptr<Installer> m_installer;
    std::unique_ptr<Printing> m_printing;
    std::unique_ptr<CapsLock> m_capsLock;
    std::unique_ptr<Platform> m_platform;
};

QString buttonName(MsgResult result);
DesktopEvent desktopEvent(DesktopEvent::Kind kind, const QString &text = {},
                          const QString &title = {});

} // namespace kv::test
