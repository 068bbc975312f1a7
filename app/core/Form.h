#pragma once

#include <QWidget>

#include <functional>

class QFont;
class QPlainTextEdit;
class QPushButton;

namespace kv {

// Base of every window of the program: created when first shown, destroyed when closed
// (hiding keeps it). A closed window counts as unloaded at once, even before Qt gets round to
// deleting it, so waits on IsFormLoaded end as soon as the user closes the window.
class Form : public QWidget {
    Q_OBJECT
public:
    explicit Form(const QString &name, QWidget *parent = nullptr);
    bool isClosed() const { return m_closed; }
    // Closes the window for the program at once (waits on it end, FindForm finds it no more),
    // but leaves it on screen holding the keyboard focus, taking no input, until the window that
    // takes its place has the focus (handover::showInPlace, FocusHandOver.h); then it closes.
    void leaveForNext();

protected:
    // The program's window look: light grey background, Arial 8.25.
    void setFormLook();
    // The look of the program's small fixed dialogs: title bar only, a fixed client area of the
    // designed size (twips), light grey background, Arial 8.25.
    void setFixedDialogLook(const QString &title, int widthTw, int heightTw);

    // A button of this window, named as designed, placed at left, top with width × height (twips).
    QPushButton *addButton(const char *name, const QString &caption, int left, int top, int width,
                           int height);
    // A read-only multi-line box of white paper with a vertical scroll bar, for a long text the
    // user reads (an agreement), named and placed as designed.
    QPlainTextEdit *addReadingBox(const char *name, const QString &text, int left, int top,
                                  int width, int height);
    // Puts the window in the middle of the primary screen's available area.
    void moveToScreenCentre();

    void closeEvent(QCloseEvent *event) override;
    // For a window whose own way out does more than close it ("&OK" writing the settings back):
    // a close from the window manager (which offers a close button even where the window asks
    // for none) is turned into that way out, run once control is back in the event loop. True
    // when the event was such a close and has been ignored.
    bool runWayOutOnWindowManagerClose(QCloseEvent *event, std::function<void()> wayOut);

private:
    bool m_closed = false;
    bool m_leaving = false; // the way out of a window-manager close is running
};

// Shows a window of the program in front of the others with the keyboard focus, restoring it
// first where the window manager minimised it: window managers offer a minimise button even on
// windows that ask for none, and a window the program brings forward must be seen.
void bringToFront(QWidget *window);

// Sets the colour a control draws its text in (caption or box text), through its palette: a
// style sheet would do the same at the price of the style-sheet machinery's start-up.
void setTextColour(QWidget *control, const QColor &colour);

// The classic dialog font at that size: MS Sans Serif where the system has it, else Arial (on
// Linux its metric twin, Liberation Sans), so captions keep the width they were designed for.
// A list of families would not do: the font configuration answers for a missing family with its
// default font, so the first name of the list always wins.
QFont classicDialogFont(qreal pointSize);

// Converts the forms toolkit's twips (1440 per inch) to pixels at 96 dpi.
constexpr int twips(int t)
{
    return (t + 7) / 15;
}

} // namespace kv
