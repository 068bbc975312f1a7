#pragma once

#include "editor/EntryForm.h"

#include <QObject>

class QKeyEvent;

namespace kv
{

class Password_frm;

// The entry form in the main window: the Add/OK action, the keys of the description, user ID
// and password boxes, their help clicks and the openers of the password generator.
class EntryFormHandlers : public QObject
{
    Q_OBJECT
public:
    explicit EntryFormHandlers(Password_frm &form);

    // The Add/OK action (the click of "&Add To List" / "O&K", and Enter in the three boxes).
    void addToList();
    // Opens the password generator, once a description is typed.
    void openGenerator();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool boxKey(editor::FormBox box, QKeyEvent *event);

    Password_frm &m_form;
};

} // namespace kv
