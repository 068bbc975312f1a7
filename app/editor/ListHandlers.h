#pragma once

#include "editor/TypeAhead.h"

#include <QObject>

class QAction;
class QKeyEvent;
class QMouseEvent;

namespace kv
{

class Password_frm;

// The entry list in the main window: Edit, Delete, the moves and the sort, the two pop-up
// menus, double-click and the keys of the list (with its type-ahead search), and the hint an
// empty list gives in send mode.
class ListHandlers : public QObject
{
    Q_OBJECT
public:
    explicit ListHandlers(Password_frm &form);

    // The operations themselves, without the help test of the buttons that start them (the
    // menus, the double-click and the keys have none).
    void edit();
    void deleteEntry();
    void moveToTop();
    void moveToBottom();
    void alphabetize();
    // Double-click in send mode and Enter: asks first when the prompt-to-send setting is on.
    void sendWithPrompt();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    bool listKey(QKeyEvent *event);
    bool listPress(QMouseEvent *event);
    void typeAhead(char c);
    void focusHint();
    void send();

    Password_frm &m_form;
    editor::TypeAhead m_typeAhead;
    bool m_hintQueued = false;
    // The window's first activation (at start-up) gives the hint; later ones, as when a box
    // closes, do not.
    bool m_windowActivated = false;
};

} // namespace kv
