#include "editor/ListHandlers.h"

#include "core/HelpTexts.h"
#include "core/Password_frm.h"
#include "core/platform/Platform.h"
#include "editor/EditorView.h"
#include "editor/FormBinding.h"
#include "editor/ListOperations.h"

#include <QAction>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace kv
{

namespace
{

// The send-mode window is narrower than this; the setup-mode window is wider.
constexpr int kHintWidth = 3205;

QAction *menuItem(QMenu *menu, const char *name, const QString &caption)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    return action;
}

// The X keycodes of the digit row, "1" to "9" then "0" (evdev numbering, which X servers and
// Wayland compositors share).
constexpr quint32 kDigitRowFirst = 10;
constexpr quint32 kDigitRowLast = 19;

// The character a key gives the type-ahead search: a letter key its letter as a capital, a key
// of the digit row its digit, whatever the layout and Shift put on it ("@" on Shift+2, "é" on
// an AZERTY 2), and a digit of the number pad that digit. Every other key (punctuation, function
// keys) searches for nothing; keys held with Ctrl, Alt or Meta are not typed.
std::optional<char> typedCharacter(const QKeyEvent *event)
{
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return std::nullopt;
    const int key = event->key();
    const bool digit = key >= Qt::Key_0 && key <= Qt::Key_9;
    if (event->modifiers() & Qt::KeypadModifier)
        return digit ? std::optional<char>(char(key)) : std::nullopt;
    const quint32 code = event->nativeScanCode();
    if (code >= kDigitRowFirst && code <= kDigitRowLast)
        return code == kDigitRowLast ? '0' : char('1' + (code - kDigitRowFirst));
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return char(key); // the toolkit's letter keys are the capitals' codes
    // A key event without a keycode (made by a program) names its digit directly.
    if (code == 0 && digit)
        return char(key);
    return std::nullopt;
}

} // namespace

ListHandlers::ListHandlers(Password_frm &form)
    : QObject(&form)
    , m_form(form)
{
    setObjectName(QStringLiteral("ListHandlers"));
    connect(form.cmdEdit, &QPushButton::clicked, this, [this] {
        // A description being typed keeps its place even before the help test.
        if (!m_form.txtDescription->toPlainText().isEmpty()) {
            m_form.txtDescription->setFocus();
            return;
        }
        if (!helpTest(m_form.cmdEdit))
            edit();
    });
    connect(form.cmdDelete, &QPushButton::clicked, this, [this] {
        if (!helpTest(m_form.cmdDelete))
            deleteEntry();
    });
    connect(form.cmdUP, &QPushButton::clicked, this, [this] {
        if (helpTest(m_form.cmdUP))
            return;
        editor::EntryList list = editor::readList(m_form);
        editor::WindowHost host;
        editor::list::moveUp(list, host);
        editor::writeList(m_form, list);
    });
    connect(form.cmdDown, &QPushButton::clicked, this, [this] {
        if (helpTest(m_form.cmdDown))
            return;
        editor::EntryList list = editor::readList(m_form);
        editor::WindowHost host;
        editor::list::moveDown(list, host);
        editor::writeList(m_form, list);
    });
    connect(form.cmdAlphabetize, &QPushButton::clicked, this, [this] {
        if (!helpTest(m_form.cmdAlphabetize))
            alphabetize();
    });
    connect(form.Timer1, &QTimer::timeout, this, [this] {
        m_typeAhead.timerFired();
        m_form.Timer1->stop();
    });
    buildMenus();
    form.lstDesc->installEventFilter(this);
    form.lstDesc->viewport()->installEventFilter(this);
}

void ListHandlers::buildMenus()
{
    QMenu *send = m_form.mnuSendMode;
    connect(menuItem(send, "mnuSend", QStringLiteral("Send")), &QAction::triggered, this,
        &ListHandlers::send);
    connect(menuItem(send, "mnuSendModeEdit", QStringLiteral("Edit")), &QAction::triggered, this,
        [this] {
            m_form.cmdSetup->click();
            platform().events().pumpEvents();
            edit();
        });

    QMenu *setup = m_form.mnuEditMode;
    connect(menuItem(setup, "mnuEditModeEdit", QStringLiteral("Edit")), &QAction::triggered, this,
        &ListHandlers::edit);
    connect(menuItem(setup, "mnuDelete", QStringLiteral("Delete")), &QAction::triggered, this,
        &ListHandlers::deleteEntry);
    connect(menuItem(setup, "mnuAlphabetize", QStringLiteral("Alphabetize List")),
        &QAction::triggered, this, &ListHandlers::alphabetize);
    QMenu *move = setup->addMenu(QStringLiteral("Move.."));
    move->setObjectName(QStringLiteral("mnuMove"));
    connect(menuItem(move, "mnuToTop", QStringLiteral("To Top")), &QAction::triggered, this,
        &ListHandlers::moveToTop);
    connect(menuItem(move, "mnuToBottom", QStringLiteral("To Bottom")), &QAction::triggered, this,
        &ListHandlers::moveToBottom);
}

void ListHandlers::edit()
{
    editor::FormSnapshot snapshot(m_form);
    const editor::EntryList list = editor::readList(m_form);
    const editor::list::EditResult result = editor::list::editSelected(list, snapshot.form);
    if (!result.loaded) {
        m_form.txtDescription->setFocus();
        return;
    }
    snapshot.commit();
    editor::view::enterChangeState(m_form);
    if (result.openScriptView)
        editor::view::showScriptView(m_form, result.showProgramButton);
}

void ListHandlers::deleteEntry()
{
    editor::FormSnapshot snapshot(m_form);
    editor::EntryList list = editor::readList(m_form);
    editor::WindowHost host;
    editor::list::deleteSelected(list, snapshot.form, host);
    editor::writeList(m_form, list);
}

void ListHandlers::moveToTop()
{
    editor::EntryList list = editor::readList(m_form);
    editor::list::moveToTop(list);
    editor::writeList(m_form, list);
}

void ListHandlers::moveToBottom()
{
    editor::EntryList list = editor::readList(m_form);
    editor::list::moveToBottom(list);
    editor::writeList(m_form, list);
}

void ListHandlers::alphabetize()
{
    editor::EntryList list = editor::readList(m_form);
    editor::WindowHost host;
    editor::list::alphabetize(list, host);
    editor::writeList(m_form, list);
}

void ListHandlers::send()
{
    // The Send command (cmdOK's own click); in setup mode it loads the entry for change.
    m_form.cmdOK->click();
}

void ListHandlers::sendWithPrompt()
{
    const std::string &defaults = m_form.holders().txtDefaults;
    if (!defaults.empty() && defaults.front() == '1') {
        const MsgResult answer = platform().msgBox(
            QStringLiteral("Send this entry now?\n\n"
                           "( This prompt to send can be turned off under settings. )"),
            MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("Send?"));
        if (answer != MsgResult::Yes)
            return;
    }
    send();
}

void ListHandlers::typeAhead(char c)
{
    const editor::EntryList list = editor::readList(m_form);
    const auto select = m_typeAhead.key(c, list.lines, list.selected);
    if (select != list.selected && select)
        m_form.selectEntry(int(*select));
    // Every key gives the run a full 500 ms again.
    m_form.Timer1->start();
}

bool ListHandlers::listKey(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        sendWithPrompt();
        return true;
    case Qt::Key_Delete:
        if (!m_form.holders().chkSend)
            deleteEntry();
        return true;
    default:
        break;
    }
    if (const auto c = typedCharacter(event)) {
        typeAhead(*c);
        return true;
    }
    // Other printable keys search for nothing: the list's own search by typed text must not
    // run either.
    const QString text = event->text();
    return !text.isEmpty() && text.front().isPrint() && !text.front().isSpace();
}

bool ListHandlers::listPress(QMouseEvent *event)
{
    if (helpTest(
            m_form.lstDesc, m_form.holders().chkSend ? HelpWhen::SendMode : HelpWhen::SetupMode))
        return true;
    if (event->button() != Qt::RightButton)
        return false;
    // A right click only pops up a menu while an entry is selected; it first selects the entry
    // under the pointer, and keeps the selection over the empty space below the entries.
    if (m_form.currentEntry() < 0)
        return true;
    const QModelIndex under = m_form.lstDesc->indexAt(event->position().toPoint());
    if (under.isValid())
        m_form.selectEntry(under.row());
    platform().events().pumpEvents();
    QMenu *menu = m_form.holders().chkSend ? m_form.mnuSendMode : m_form.mnuEditMode;
    menu->popup(event->globalPosition().toPoint());
    return true;
}

void ListHandlers::focusHint()
{
    m_hintQueued = false;
    // Whether the hint applies was decided when the focus came; by now the action that moved it
    // may have changed the layout (Close folds the script editor in and leaves setup mode,
    // showing its own box), which must not bring up a hint the focus never asked for.
    const bool stillThere = m_form.focusWidget() == m_form.lstDesc && m_form.isVisible();
    if (!stillThere || !m_form.holders().lstDesc.empty())
        return;
    platform().msgBox(QStringLiteral("Click on setup to enter your passwords"), MsgButtons::OK,
        MsgIcon::Information, QStringLiteral("Keyvane"));
    m_form.cmdSetup->setFocus();
}

bool ListHandlers::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_form.lstDesc) {
        if (event->type() == QEvent::KeyPress)
            return listKey(static_cast<QKeyEvent *>(event));
        // The hint answers the focus the user or the layout gives the list, and the window's
        // first coming to the front at start-up; not its coming back after a box or another
        // window. It waits until the action that moved the focus is over, and shows only if
        // the list still has the focus.
        if (event->type() == QEvent::FocusIn) {
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            const bool activation = reason == Qt::ActiveWindowFocusReason;
            const bool comesBack = activation && m_windowActivated;
            m_windowActivated = m_windowActivated || activation;
            const bool hintApplies
                = m_form.holders().lstDesc.empty() && m_form.formWidthTwips() < kHintWidth;
            if (hintApplies && !m_hintQueued && reason != Qt::PopupFocusReason && !comesBack) {
                m_hintQueued = true;
                QMetaObject::invokeMethod(this, &ListHandlers::focusHint, Qt::QueuedConnection);
            }
        }
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress)
        return listPress(static_cast<QMouseEvent *>(event));
    if (event->type() == QEvent::MouseButtonDblClick
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (m_form.holders().chkSend) {
            sendWithPrompt();
        } else {
            edit();
            m_form.txtDescription->setFocus();
        }
        return true;
    }
    return false;
}

} // namespace kv
