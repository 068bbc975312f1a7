#pragma once

#include "send/ScriptLanguage.h"

#include <QObject>

#include <string>
#include <vector>

class QLabel;

namespace kv {

class Password_frm;

// The Send command: hides Keyvane, types the selected entry's keystroke script into the window
// that had the focus (starting its program or opening its web page on the way, when the script
// asks), and ends the program, saving first when a save is pending.
//
// One lives as a child of the main window; it answers cmdOK's click and is the entry point the
// entry list's Enter key, double-click and pop-up "Send" call. Everything runs on the window
// thread; every wait keeps window events flowing.
//
// A typed item goes only to the window that had the focus when Keyvane was started: until a
// program is started, a web page opened or the user confirms "{@MSG_BOX@}" (after which the
// window the user brought up is the target), the sequence asks the platform's focus guard before
// each typed item whether the remembered window still has the focus, and stops with a message
// when another window took it; within an item the sender asks the guard before every stroke.
// When no window had the focus at start, nothing is typed there at all: the keys would have no
// window they were meant for. An item the sender could not type ends the send too, and the user is told.
class SendSequence : public QObject {
    Q_OBJECT
public:
    // Attaches to the main window once: connects cmdOK and adds the hidden label lblWebSite.
    // Later calls return the sequence already attached.
    static SendSequence *attach(Password_frm &form);
    // The sequence attached to the window; nullptr when none is.
    static SendSequence *of(Password_frm &form);

    // Runs the Send command on the selected entry. A call while a send is running is ignored.
    void Send();

    // Hidden label through which a web address is opened.
    QLabel *lblWebSite = nullptr;

    // The stop message when another window took the focus during a send, after some keys, and
    // before any key was typed.
    static const char *const kFocusLostText;
    // The same where the desktop can move the focus between Keyvane's look and its key (Wayland).
    static const char *const kFocusLostInFlightText;
    static const char *const kFocusLostBeforeTypingText;
    // The stop message when the sender could not type an item (the desktop's keyboard service
    // went away, a key could not be made): part of the entry may have been typed, not all.
    static const char *const kNotTypedText;
    // The message instead of typing when a window of a Keyvane (this one or another) had the
    // focus when Keyvane started.
    static const char *const kOwnWindowText;
    // The message instead of typing when no window had the focus when Keyvane started.
    static const char *const kNoFocusText;

private:
    explicit SendSequence(Password_frm &form);

    enum class Step { Next, Finish, Gone };

    void run();
    void loadSelected();
    Step handle(const script::Item &item);
    Step typeItem(const std::string &keys);
    Step startTarget();
    Step askWaiting();
    void hideWindow();
    void finish();
    bool alive() const;

    Password_frm &m_form;
    // The items with their kinds, decided before the fields were put in (lstCommands holds
    // their texts).
    std::vector<script::Item> m_queue;
    bool m_running = false;
    // Until a program or the user brings up a new target, keys go only to the remembered window.
    bool m_focusGuarded = true;
    // Whether this send has typed any key yet: the stop message says what reached the window.
    bool m_typed = false;
    // Every keys text of the running send, for the sender to check (and to ask the desktop's
    // leave) once, before the first key.
    std::vector<std::string> m_keyTexts;
    bool m_sendBegun = false;
};

} // namespace kv
