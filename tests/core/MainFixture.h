#pragma once

#include "MessageTable.h"
#include "core/Disclaimer_frm.h"
#include "core/Globals.h"
#include "core/Password_frm.h"
#include "password/AdminPass_frm.h"
#include "store/EntryLine.h"
#include "store/LegacyPassFile.h"
#include "store/PassFile.h"
#include "support/ScriptedDesktop.h"
#include "support/TestText.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kv::test
{

// A program folder of its own, the scripted desktop over it and a main window that has not yet
// run its start-up sequence.
struct MainFixture {
    static constexpr const char *kPassword = "secret1";

    QTemporaryDir dir;
    std::filesystem::path folder { dir.path().toStdString() };
    std::filesystem::path passFile = folder / "Pw.kvn";
    ScriptedDesktop desk { folder };
    QPointer<Password_frm> main { new Password_frm };

    ~MainFixture()
    {
        delete main.data();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<Form *>(w))
                delete w;
    }

    Holders &holders() { return main->holders(); }

    // Writes a password file the way the program saves one, one entry per description.
    void writePassFile(const std::string &defaults, const std::vector<std::string> &descriptions)
    {
        writeFile(defaults, descriptions, false);
    }
    // The same in the old format, line by line, as earlier builds saved it.
    void writeOldPassFile(const std::string &defaults, const std::vector<std::string> &descriptions)
    {
        writeFile(defaults, descriptions, true);
    }
    void writeFile(const std::string &defaults, const std::vector<std::string> &descriptions,
                   bool oldFormat)
    {
        Holders h;
        h.txtAdmin = kPassword;
        h.txtQuestion = "Question?";
        h.txtAnswer = "Answer";
        h.txtDefaults = defaults;
        for (const auto &d : descriptions)
            h.lstDesc.push_back(
                entryline::build({ d, "user-" + d, "pw-" + d, "{@USER@}", {}, 'P' }));
        const SaveResult saved = oldFormat
            ? desk.platform().files().writeFile(passFile,
                                                LegacyPassFileBytes(h, desk.platform().random()))
            : SavePassFile(passFile, h, desk.platform().files());
        QVERIFY2(saved.ok, saved.error.c_str());
    }

    std::string fileBytes() const
    {
        std::ifstream in(passFile, std::ios::binary);
        return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    }

    // The user types the password into the startup password window once it shows.
    void typePasswordWhenAsked(const QString &password = QString::fromLatin1(kPassword))
    {
        desk.atNextWait([password] {
            auto *window = findWindow<AdminPass_frm>("AdminPass_frm");
            QVERIFY(window);
            window->txtAdminPass->setText(password);
            window->cmdOK->click();
        });
    }

    // Starts with an existing file and the right password.
    bool startUnlocked()
    {
        typePasswordWhenAsked();
        return main->load();
    }

    // The user's answers on a first run: agrees (or not), then sets password, question, answer.
    void answerFirstRun(bool agree = true)
    {
        desk.atNextWait([agree] {
            auto *window = findWindow<Disclaimer_frm>("Disclaimer_frm");
            QVERIFY(window);
            (agree ? window->cmdAgree : window->cmdDisagree)->click();
        });
        answerFirstTimeSetup();
    }
    void answerFirstTimeSetup()
    {
        desk.type(QString::fromLatin1(kPassword));
        desk.type(QStringLiteral("Question?"));
        desk.type(QStringLiteral("Answer"));
    }

    // Reads the file as the next start would, with the test password.
    LoadResult reload(Holders &into) const
    {
        into.txtPath = passFile;
        into.txtAdmin = kPassword;
        return LoadPassFile(into);
    }

    // Cuts the file after its first count lines.
    void keepFirstLines(int count)
    {
        const std::string bytes = fileBytes();
        std::size_t end = 0;
        for (int i = 0; i < count; ++i)
            end = bytes.find("\r\n", end) + 2;
        std::ofstream(passFile, std::ios::binary | std::ios::trunc) << bytes.substr(0, end);
    }

    template <typename T> static T *findWindow(const char *name)
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *form = qobject_cast<T *>(w);
                form && w->objectName() == QLatin1String(name) && !form->isClosed())
                return form;
        return nullptr;
    }
};

// A message box as the desktop recorded it, comparable with a table entry.
inline QString described(const DesktopEvent &e)
{
    return QStringLiteral("[%1] icon %2 buttons %3 \"%4\"")
        .arg(e.title)
        .arg(int(e.icon))
        .arg(int(e.buttons))
        .arg(e.text);
}
inline QString described(const msg::Box &b)
{
    return QStringLiteral("[%1] icon %2 buttons %3 \"%4\"")
        .arg(b.title)
        .arg(int(b.icon))
        .arg(int(b.buttons))
        .arg(b.text);
}
inline QStringList boxesShown(const ScriptedDesktop &desk)
{
    QStringList shown;
    for (const DesktopEvent &e : desk.messageBoxes())
        shown << described(e);
    return shown;
}
// The message boxes from the timeline's position `from` on (a mark taken earlier).
inline QStringList boxesShown(const ScriptedDesktop &desk, std::size_t from)
{
    QStringList shown;
    const auto &events = desk.timeline();
    for (std::size_t i = from; i < events.size(); ++i)
        if (events[i].kind == DesktopEvent::Kind::MessageBox)
            shown << described(events[i]);
    return shown;
}
inline QStringList boxes(std::initializer_list<msg::Box> expected)
{
    QStringList list;
    for (const msg::Box &b : expected)
        list << described(b);
    return list;
}

} // namespace kv::test
