/*
 * Plays the user and the machine for a program under test: services answer from what the test
 * queued or set, and what the program asks for is written to one shared timeline. The nested
 * service classes reach the queues, the virtual clock and the timeline through a reference to the
 * desktop. A queued answer is used up by the call that takes it, so it has to be there before the
 * program asks, or be added by an action that runs during a wait. The constructor wires the
 * services into a Platform and passes it to setPlatform(); the destructor withdraws it.
 */
#include "support/ScriptedDesktop.h"

#include <system_error>

#include "store/Cp1252.h"

#include <QCoreApplication>
#include <QStringList>
#include <QEvent>

#include <cstdlib>
#include <cstdio>
#include <utility>

namespace kv::test {

QString buttonName(MsgResult result)
{
    switch (result) {
    case MsgResult::OK:
        return QStringLiteral("OK");
    case MsgResult::Cancel:
        return QStringLiteral("Cancel");
    case MsgResult::Yes:
        return QStringLiteral("Yes");
    case MsgResult::No:
        break;
    }
    return QStringLiteral("No");
}

// Fields not passed here keep their defaults from DesktopEvent; the services fill in what their
// kind of event needs before recording it.
DesktopEvent desktopEvent(DesktopEvent::Kind kind, const QString &text, const QString &title)
{
    DesktopEvent e;
    e.kind = kind;
    e.text = text;
    e.title = title;
    return e;
}

namespace {

// processEvents() alone can leave objects given to deleteLater() alive, so their deletion is sent
// explicitly, for all receivers. Pointers to such objects may dangle after this call.
void pumpQt()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class ScriptedDesktop::Events : public EventPump {
public:
    explicit Events(ScriptedDesktop &d) : m_d(d) {}
    void pumpEvents() override
    {
        // Recorded before Qt runs, so whatever the event handlers record comes after it on the
        // timeline.
        m_d.m_timeline.push_back(desktopEvent(DesktopEvent::Kind::Pump));
        pumpQt();
    }
    void waitMs(int ms) override
    {
        DesktopEvent e = desktopEvent(DesktopEvent::Kind::Wait);
        e.ms = ms;
        m_d.m_timeline.push_back(e);
        // Only a positive wait moves the clock: from the initial 1000, waitMs(50) makes
        // tickCount() 1050, while waitMs(0) or a negative wait leaves it. It moves before the
        // scripted action, which therefore sees the time at the end of the wait.
        m_d.m_clock += std::uint32_t(ms > 0 ? ms : 0);
        pumpQt();
        if (!m_d.m_waitActions.empty()) {
            // One action runs per wait. It is taken off the queue before it is called, so an
            // action that itself leads to another wait does not run twice, and it may queue
            // further actions.
            auto action = std::move(m_d.m_waitActions.front());
            m_d.m_waitActions.pop_front();
            m_d.m_idleWaits = 0;
            action();
            pumpQt();
        } else if (++m_d.m_idleWaits > 100000) {
            // A program waiting forever on a window the test never closes: stop loudly.
            std::fprintf(stderr, "ScriptedDesktop: endless wait, no scripted action left\n");
            // Counts waits in a row that found no action: the 100001st ends the whole test
            // process. Any scripted action starts the count again.
            std::abort();
        }
    }
    std::uint32_t tickCount() override { return m_d.m_clock; }

private:
    ScriptedDesktop &m_d;
};

class ScriptedDesktop::Boxes : public Dialogs {
public:
    explicit Boxes(ScriptedDesktop &d) : m_d(d) {}
    MsgResult messageBox(const MessageBoxRequest &r) override
    {
        // The default is worked out first and a queued answer replaces it. Queued answers are
        // returned as they are, without being compared with the buttons of the box.
        MsgResult result = defaultAnswer(r);
        if (!m_d.m_msgAnswers.empty()) {
            result = m_d.m_msgAnswers.front();
            m_d.m_msgAnswers.pop_front();
        }
        DesktopEvent e = desktopEvent(DesktopEvent::Kind::MessageBox, r.text, r.title);
        e.icon = r.icon;
        e.buttons = r.buttons;
        e.secondIsDefault = r.secondIsDefault;
        e.answer = buttonName(result);
        m_d.m_timeline.push_back(e);
        return result;
    }
    QString inputBox(const QString &prompt, const QString &title,
                     const QString &defaultText) override
    {
        QString typed;
        if (!m_d.m_inputAnswers.empty()) {
            // An entry without a value comes from acceptShown() and stands for the text the box
            // opened with. For a box opened with "abc", acceptShown() returns "abc", type("x")
            // returns "x", and an empty queue returns an empty string.
            typed = m_d.m_inputAnswers.front().value_or(defaultText);
            m_d.m_inputAnswers.pop_front();
        }
        DesktopEvent e = desktopEvent(DesktopEvent::Kind::InputBox, prompt, title);
        e.answer = typed;
        e.defaultText = defaultText;
        m_d.m_timeline.push_back(e);
        return typed;
    }

private:
    // The button an unanswered box takes. secondIsDefault decides between the two buttons of
    // OKCancel and YesNo; YesNoCancel gives Cancel whatever that flag says.
    static MsgResult defaultAnswer(const MessageBoxRequest &r)
    {
        switch (r.buttons) {
        case MsgButtons::OK:
            return MsgResult::OK;
        case MsgButtons::OKCancel:
            return r.secondIsDefault ? MsgResult::Cancel : MsgResult::OK;
        case MsgButtons::YesNoCancel:
            return MsgResult::Cancel;
        case MsgButtons::YesNo:
            break;
        }
        return r.secondIsDefault ? MsgResult::No : MsgResult::Yes;
    }
    ScriptedDesktop &m_d;
};

// Repeatable numbers from 0 up to but not including 1. The distribution is made anew for each
// call, so the position in the sequence lives in the generator alone.
class ScriptedDesktop::Random : public RandomSource {
public:
    double uniform() override { return std::uniform_real_distribution<double>(0.0, 1.0)(m_gen); }

private:
    // The fixed seed makes each new desktop start the same sequence, so results that depend on it
    // can be repeated from run to run.
    std::mt19937_64 m_gen{20261215};
};

// Real files, except that the next write can be told to fail with a system error.
class ScriptedDesktop::Files : public QtFileServices {
public:
    explicit Files(ScriptedDesktop &d) : m_d(d) {}
    WriteResult writeFile(const std::filesystem::path &path, std::string_view bytes,
                          const FileIdentity *expected, unsigned permissions) override
    {
        if (!m_d.m_failNextWrite)
            return QtFileServices::writeFile(path, bytes, expected, permissions);
        // Filled in without calling the real writer, so the target file stays as it was. With
        // failNextSave(ENOSPC) the error reads "Could not save", the path, and then the system's
        // own message for that code.
        WriteResult failed;
        failed.ok = false;
        failed.path = path;
        failed.errorCode = *m_d.m_failNextWrite;
        failed.reason = std::system_category().message(failed.errorCode);
        failed.error = "Could not save " + path.string() + ": " + failed.reason;
        // Cleared once its code has been read, so just one write fails and a retry reaches the
        // disk.
        m_d.m_failNextWrite.reset();
        return failed;
    }

private:
    ScriptedDesktop &m_d;
};

class ScriptedDesktop::Folder : public ProgramFolder {
public:
    explicit Folder(std::filesystem::path folder) : m_folder(std::move(folder)) {}
    std::filesystem::path programFolder() override { return m_folder; }

private:
    std::filesystem::path m_folder;
};

// Keystrokes, launches and file dialogs only go on the timeline; what the test asserts is the
// order and content of what the program asked the desktop to do.
class ScriptedDesktop::Keys : public KeystrokeSender {
public:
    explicit Keys(ScriptedDesktop &d) : m_d(d) {}
    Availability available() override
    {
        return {m_d.m_keysAvailable, m_d.m_keysUnavailableReason};
    }
    std::string beginSend(const std::vector<std::string> &keyTexts) override
    {
        // Uses the Pump kind to carry the text, so a test tells this entry from a real pump by its
        // "begin " prefix. The texts "a" and "b" give "begin a|b".
        if (m_d.m_traceSends) {
            QStringList texts;
            for (const std::string &keys : keyTexts)
                texts << QString::fromStdString(cp1252::toUtf8(keys));
            m_d.record(desktopEvent(DesktopEvent::Kind::Pump, "begin " + texts.join('|')));
        }
        // The refusal is not used up: it answers each beginSend() until the test sets another.
        return m_d.m_sendRefusal;
    }
    Sent send(std::string_view keys, const Options &options) override
    {
        DesktopEvent e = desktopEvent(DesktopEvent::Kind::Keys,
                                      QString::fromStdString(cp1252::toUtf8(keys)));
        // The guard is only noted as present or absent here; it is not asked anything.
        e.withoutWaiting = !options.waitForHeldKeys;
        e.guarded = options.guard != nullptr;
        // Compares, then counts down. After stopSendAfter(2, why) the first two calls see 2 and 1
        // and are typed, the third sees 0 and answers why, and later ones see negative values and
        // are typed again. The default of -1 starts below zero and so does not match.
        if (m_d.m_sendsBeforeStop-- == 0)
            e.sent = m_d.m_stopWith;
        // A text that was stopped is recorded too, with the sender's answer in its sent field.
        m_d.record(e);
        return e.sent;
    }
    void endSend() override
    {
        if (m_d.m_traceSends)
            m_d.record(desktopEvent(DesktopEvent::Kind::Pump, "end"));
    }

private:
    ScriptedDesktop &m_d;
};

// The window the keys are meant for, as the test scripts it; giving the focus back goes on the
// timeline ("restore focus").
class ScriptedDesktop::Focus : public FocusGuard {
public:
    explicit Focus(ScriptedDesktop &d) : m_d(d) {}
    // Nothing to capture: the test says what was remembered through setRememberedFocus() and
    // setTargetTitle().
    void remember() override {}
    bool stillThere() override
    {
        int &checks = m_d.m_focusChecksBeforeLoss;
        return checks < 0 || checks-- > 0;
    }
    // This and rememberedOwnWindow() read the same setting, so at most one of them is true; both
    // are false for an ordinary application window.
    bool rememberedNoWindow() override
    {
        return m_d.m_rememberedFocus == RememberedFocus::NoWindow;
    }
    bool rememberedOwnWindow() override
    {
        return m_d.m_rememberedFocus == RememberedFocus::OwnWindow;
    }
    std::string rememberedTitle() override { return m_d.m_targetTitle; }
    void restore() override { m_d.record(desktopEvent(DesktopEvent::Kind::Pump, "restore focus")); }

private:
    ScriptedDesktop &m_d;
};

class ScriptedDesktop::Launch : public Launcher {
public:
    explicit Launch(ScriptedDesktop &d) : m_d(d) {}
    bool startProgram(const std::filesystem::path &program) override
    {
        m_d.record(desktopEvent(DesktopEvent::Kind::StartProgram,
                                QString::fromStdString(program.string())));
        return true;
    }
    OpenResult openAddress(const std::string &address) override
    {
        m_d.record(desktopEvent(DesktopEvent::Kind::OpenAddress, QString::fromStdString(address)));
        return OpenResult::Opened;
    }

private:
    ScriptedDesktop &m_d;
};

// The base class is written with its namespace because the nested class has the same name and
// would otherwise hide it.
class ScriptedDesktop::FileDialogs : public kv::FileDialogs {
public:
    explicit FileDialogs(ScriptedDesktop &d) : m_d(d) {}
    FileDialogAnswer showFileDialog(const FileDialogRequest &request) override
    {
        FileDialogAnswer answer;
        // Kept whole for lastFileDialog(), since the timeline entry holds just the filter and the
        // title.
        m_d.m_lastFileDialog = request;
        DesktopEvent e = desktopEvent(DesktopEvent::Kind::FileDialog, request.filter,
                                      request.title);
        if (!m_d.m_fileAnswers.empty()) {
            answer = m_d.m_fileAnswers.front();
            m_d.m_fileAnswers.pop_front();
        }
        e.answer = answer.accepted ? answer.fileName : QString();
        m_d.record(e);
        return answer;
    }

private:
    ScriptedDesktop &m_d;
};

// Printers that exist only in the test: the dialog answers from the queue, documents record.
class ScriptedDesktop::Printing : public Printers {
public:
    explicit Printing(ScriptedDesktop &d) : m_d(d) {}
    PrinterSetup current() override { return m_d.m_currentPrinter; }
    QStringList installed() override { return m_d.m_printers; }
    // An unknown name is refused and the current printer stays. A known one replaces the entire
    // setup, so copies, duplex and orientation return to their defaults and must be set again
    // afterwards.
    bool makeCurrent(const QString &deviceName) override
    {
        if (!m_d.m_printers.contains(deviceName))
            return false;
        m_d.m_currentPrinter = PrinterSetup{.deviceName = deviceName};
        return true;
    }
    bool setCopies(int copies) override
    {
        return set(m_d.m_currentPrinter.copies, copies, copies >= 1);
    }
    bool setDuplex(int duplex) override
    {
        // Value 1 is accepted on any printer, 2 and 3 only after setDuplexSupported(true), and
        // other values are refused.
        return set(m_d.m_currentPrinter.duplex, duplex,
                   duplex == 1 || (m_d.m_duplexSupported && (duplex == 2 || duplex == 3)));
    }
    bool setOrientation(int orientation) override
    {
        return set(m_d.m_currentPrinter.orientation, orientation,
                   orientation == 1 || orientation == 2);
    }
    PrintDialogAnswer showPrintDialog(const PrintDialogRequest &request) override
    {
        m_d.m_lastPrintDialog = request;
        PrintDialogAnswer answer;
        if (!m_d.m_printAnswers.empty()) {
            answer = m_d.m_printAnswers.front();
            m_d.m_printAnswers.pop_front();
            // Only the name is filled in from the request; the other settings stay as the test
            // queued them. The dialog does not change the current printer, which is left to
            // makeCurrent() and the setters.
            if (answer.printer.deviceName.isEmpty())
                answer.printer.deviceName = request.printer.deviceName;
        }
        DesktopEvent e = desktopEvent(DesktopEvent::Kind::PrintDialog, request.printer.deviceName);
        e.answer = answer.accepted ? answer.printer.deviceName : QString();
        m_d.record(e);
        return answer;
    }
    std::unique_ptr<PrintDocument> openDocument(const PageSetup &setup,
                                                PrintError *error) override
    {
        // Stored before the failure check, so a test can also inspect the setup of a document that
        // did not open.
        m_d.m_lastPageSetup = setup;
        if (m_d.m_openFailure) {
            if (error)
                *error = *m_d.m_openFailure;
            // The failure applies to one call. A set-up function that is waiting is not touched by
            // it and runs on the next document that does open.
            m_d.m_openFailure.reset();
            return nullptr;
        }
        auto job = std::make_shared<RecordingPrinter>();
        // The function is taken out before it runs, so it may register another for the document
        // after this one without that being wiped.
        if (m_d.m_documentSetUp)
            std::exchange(m_d.m_documentSetUp, nullptr)(*job);
        // The job is owned jointly by this list and the returned wrapper, so the test can still
        // read what was printed after the program has destroyed its document.
        m_d.m_printJobs.push_back(job);
        return std::make_unique<Shared>(job);
    }

private:
    // Shared by the three setters: a refused value leaves the setting unchanged, so setCopies(0)
    // returns false and keeps the earlier count.
    static bool set(int &setting, int value, bool accepted)
    {
        if (accepted)
            setting = value;
        return accepted;
    }
    // The caller's document, while the desktop keeps the record of what was printed.
    class Shared : public PrintDocument {
    public:
        explicit Shared(std::shared_ptr<RecordingPrinter> job) : m_job(std::move(job)) {}
        int textWidth(std::string_view text) override { return m_job->textWidth(text); }
        int textHeight(std::string_view text) override { return m_job->textHeight(text); }
        int currentX() const override { return m_job->currentX(); }
        int currentY() const override { return m_job->currentY(); }
        void setCurrentX(int x) override { m_job->setCurrentX(x); }
        void setCurrentY(int y) override { m_job->setCurrentY(y); }
        void printLine(std::string_view text) override { m_job->printLine(text); }
        void newPage() override { m_job->newPage(); }
        bool endDoc() override { return m_job->endDoc(); }

    private:
        std::shared_ptr<RecordingPrinter> m_job;
    };
    ScriptedDesktop &m_d;
};

// Starts the current printer afresh, dropping earlier settings. value(0) yields an empty name for
// an empty list, so having no printers is allowed.
void ScriptedDesktop::setPrinters(const QStringList &deviceNames)
{
    m_printers = deviceNames;
    m_currentPrinter = PrinterSetup{.deviceName = deviceNames.value(0)};
}

// The installer's services: the folder browser answers from its queue; restarts and hotkey
// registrations only go on the timeline (nothing is restarted or registered for real).
class ScriptedDesktop::Installer : public FolderBrowser, public SystemRestart, public HotkeyRegistrar {
public:
    explicit Installer(ScriptedDesktop &d) : m_d(d) {}
    QString browseForFolder(const QString &title, QWidget *) override
    {
        QString chosen;
        if (!m_d.m_folderAnswers.empty()) {
            chosen = m_d.m_folderAnswers.front();
            m_d.m_folderAnswers.pop_front();
        }
        // Recorded even when nothing was queued; the empty text then marks a cancelled browser.
        m_d.record(desktopEvent(DesktopEvent::Kind::FolderBrowser, chosen, title));
        return chosen;
    }
    bool restart(std::string &) override
    {
        m_d.record(desktopEvent(DesktopEvent::Kind::Restart));
        return true;
    }
    HotkeyRegistration registerKey(char letter, const std::filesystem::path &program) override
    {
        // The single letter is passed as the event's title, the program path as its text.
        m_d.record(desktopEvent(DesktopEvent::Kind::HotkeyRegistered,
                                QString::fromStdString(program.string()),
                                QString(QChar::fromLatin1(letter))));
        // Not used up: the same outcome answers each registration until the test changes it.
        return m_d.m_hotkeyAnswer;
    }
    QString unregisterKey() override { return {}; }

private:
    ScriptedDesktop &m_d;
};

class ScriptedDesktop::CapsLock : public CapsLockState {
public:
    std::optional<bool> capsLocked() override { return m_on; }
    // Stores the state before emitting, so a listener that calls capsLocked() reads the new value.
    // The signal goes out on each call, even if the value is the same.
    void set(std::optional<bool> on)
    {
        m_on = on;
        emit changed();
    }

private:
    std::optional<bool> m_on;
};

void ScriptedDesktop::setCapsLock(std::optional<bool> on)
{
    m_capsLock->set(on);
}

// Members are built in the order the header declares them: m_folder comes before m_folderService,
// which copies it, and the queues and settings come before the services that refer to them.
ScriptedDesktop::ScriptedDesktop(std::filesystem::path programFolder,
                                 const QString &programTitle)
    : m_folder(std::move(programFolder)),
      m_events(std::make_unique<Events>(*this)),
      m_boxes(std::make_unique<Boxes>(*this)),
      m_random(std::make_unique<Random>()),
      m_files(std::make_unique<Files>(*this)),
      m_folderService(std::make_unique<Folder>(m_folder)),
      m_keys(std::make_unique<Keys>(*this)),
      m_focus(std::make_unique<Focus>(*this)),
      m_launcher(std::make_unique<Launch>(*this)),
      m_fileDialogs(std::make_unique<FileDialogs>(*this)),
      m_installer(std::make_unique<Installer>(*this)),
      m_printing(std::make_unique<Printing>(*this)),
      m_capsLock(std::make_unique<CapsLock>())
{
    // Platform receives plain pointers while the desktop keeps ownership. m_platform is declared
    // last and so is destroyed first, before the services it points to. One Installer object fills
    // three of the roles.
    m_platform = std::make_unique<Platform>(
        Platform::Services{.events = m_events.get(),
                           .dialogs = m_boxes.get(),
                           .random = m_random.get(),
                           .files = m_files.get(),
                           .folder = m_folderService.get(),
                           .keys = m_keys.get(),
                           .focus = m_focus.get(),
                           .launcher = m_launcher.get(),
                           .fileDialogs = m_fileDialogs.get(),
                           .folderBrowser = m_installer.get(),
                           .restart = m_installer.get(),
                           .hotkey = m_installer.get(),
                           .printers = m_printing.get(),
                           .capsLock = m_capsLock.get()},
        programTitle);
    setPlatform(m_platform.get());
}

// Runs before the members are destroyed, so the platform is withdrawn while it still exists. The
// destructor is defined here because the unique_ptr members need the complete service classes.
ScriptedDesktop::~ScriptedDesktop()
{
    setPlatform(nullptr);
}

// Returns copies in timeline order; events recorded later do not appear in them.
std::vector<DesktopEvent> ScriptedDesktop::messageBoxes() const
{
    std::vector<DesktopEvent> boxes;
    for (const auto &e : m_timeline)
        if (e.kind == DesktopEvent::Kind::MessageBox)
            boxes.push_back(e);
    return boxes;
}

} // namespace kv::test
