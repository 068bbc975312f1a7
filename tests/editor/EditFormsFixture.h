#pragma once

#include "core/MainFixture.h"
#include "editor/EditorHandlers.h"
#include "send/ScriptLanguage.h"
#include "store/EntryLine.h"

#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace kv::test
{

// The main window unlocked and in setup mode with the editing handlers attached, holding the
// entries a test gives it. Boxes shown before the test's own actions are left out of shown().
struct SetupWindow {
    MainFixture f;
    Password_frm &w;
    std::size_t mark = 0;

    explicit SetupWindow(
        const std::vector<std::string> &lines = {}, const char *defaults = "100000")
        : w(*f.main)
    {
        f.writePassFile(defaults, {});
        if (!f.startUnlocked())
            qFatal("the window did not start");
        EditorHandlers::attach(w);
        w.cmdSetup->click();
        setLines(lines);
        mark = f.desk.timeline().size();
    }

    void setLines(const std::vector<std::string> &lines)
    {
        w.holders().lstDesc = lines;
        w.refreshList();
    }
    const std::vector<std::string> &lines() { return w.holders().lstDesc; }

    // Message boxes since the test began, as "[title] icon buttons "text"".
    QStringList shown() const { return boxesShown(f.desk, mark); }
    // Keystrokes sent since the test began; " (at once)" marks keys sent without waiting
    // for keys the user holds.
    QStringList keysSent() const
    {
        QStringList list;
        const auto &events = f.desk.timeline();
        for (std::size_t i = mark; i < events.size(); ++i)
            if (events[i].kind == DesktopEvent::Kind::Keys)
                list << events[i].text + (events[i].withoutWaiting ? " (at once)" : "");
        return list;
    }

    // Typing and keys go through the boxes' own key handling.
    void type(QWidget *box, const QString &text) { QTest::keyClicks(box, text); }
    void press(QWidget *box, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(box, key, modifiers);
    }
    void fill(const QString &description, const QString &user, const QString &password)
    {
        type(w.txtDescription, description);
        type(w.txtUserID, user);
        type(w.txtPass, password);
    }
    QString script() const { return w.txtCommands->toPlainText(); }
};

// An entry line as the Add/OK action builds it.
inline std::string entry(const char *description, const char *user, const char *password,
    const char *script = nullptr, const char *target = "", char kind = 'P')
{
    const std::string u = cp(user), p = cp(password);
    return entryline::build(
        { cp(description), u, p, script ? cp(script) : DefaultScript(u, p), cp(target), kind });
}

inline QString box(const char *title, MsgIcon icon, MsgButtons buttons, const QString &text)
{
    return described(msg::Box { text, QString::fromUtf8(title), icon, buttons });
}

} // namespace kv::test
