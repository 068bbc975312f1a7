#pragma once

class QWidget;

namespace kv {

class Form;

// How a window of the program hands the keyboard focus to the window that takes its place (the
// list window after the password window, the installer's setup window after its agreement).
//
// A desktop that keeps programs from taking the focus (KWin on Wayland) gives it to a new window
// only on the word of a window that has it: a window asked to take the focus while another
// window of the same program has it makes Qt ask the compositor for an activation token from
// that window, with the serial of the last input event, and activate the new window with it
// (xdg-activation). A window that closed first leaves nothing to ask with, and KWin then leaves
// the new window without the focus now and then: the user's keys go nowhere. So the leaving
// window stays on screen, holding the focus but taking no input, until the new one has it.
namespace handover {

// How long showInPlace() waits for the new window to get the focus before it closes the leaving
// window anyway; and how long a leaving window waits for a window to take its place at all.
constexpr int kActivationMs = 2000;
constexpr int kUnclaimedMs = 5000;

// Shows next in front and gives it the keyboard focus. Where a window is leaving
// (Form::leaveForNext), asks for the focus while that one still has it, keeps events flowing
// (no busy loop) until next has the focus or kActivationMs passed, and then closes the leaving
// window. Where none is leaving, only shows next, as show() does.
void showInPlace(QWidget *next);

// The window leaves for next: leaving->leaveForNext(), then showInPlace(next).
void replace(Form *leaving, QWidget *next);

// For Form::leaveForNext: keeps the window on screen, swallowing the input meant for it, until
// showInPlace() closes it. Another window of the program that takes the focus from it first (a
// message box), or no window at all within kUnclaimedMs, closes it at once. A window that
// leaves while another one still does closes that one.
void keepLeaving(Form *window);

} // namespace handover

} // namespace kv
