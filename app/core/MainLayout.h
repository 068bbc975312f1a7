#pragma once

class QWidget;

namespace kv
{

class Password_frm;

// Places and sizes of the main window's controls, in twips as the window was designed, and the
// conversions that put them on the screen.
namespace layout
{

// A window's size in twips is its outer size; the client area is smaller by the frame.
inline constexpr int kFrameWidth = 90; // left and right border together
inline constexpr int kFrameHeight = 375; // caption and borders together

// Window sizes of the layouts.
inline constexpr int kSendWidth = 3105;
inline constexpr int kSendHeight = 4025;
inline constexpr int kLongListHeight = 6900;
inline constexpr int kSetupWidth = 7170;
inline constexpr int kSetupHeight = 5335;

// Puts a control at left, top with width × height (all twips).
void place(QWidget *control, int left, int top, int width, int height);
void moveTo(QWidget *control, int left, int top);
void setTop(QWidget *control, int top);
void setHeight(QWidget *control, int height);

// Creates every control of the main window as designed: send-mode controls shown, setup-mode
// and script-editor controls hidden.
void buildControls(Password_frm &form);
// Gives the list's move buttons their arrows (once). The setup layout, the only one that shows
// them, calls it: loading the style's arrow images loads every image-format plugin, a cost the
// password window at start-up should not pay.
void showListButtonIcons(Password_frm &form);

} // namespace layout
} // namespace kv
