#pragma once

#include "core/platform/Launcher.h"

class QLabel;
class QWidget;

namespace kv
{

// The link-label routine's states; only "open" is used.
inline constexpr int HyperlinkOpen = 2;

// In the open state: opens the label's caption (a web address, or a file) with the desktop's
// handler, never through a shell. When the caption cannot be resolved to a handler or a file,
// shows "Not a valid web page URL!" and sets the URL-failed flag; any other failure is not
// reported. Then shows the label in the visited-link colour. The owner is the window the
// caller acts for; message boxes are placed by the dialog service. Other states do nothing.
// Returns whether the address was opened (Failed for the other states).
OpenResult HyperlinkLabel(QLabel *label, int state, QWidget *owner);

// Set once an open found nothing at its address; the send sequence stops on it. The program
// never clears it.
bool UrlFailed();
// Back to the state of a fresh program (for a new run inside one process, as in tests).
void resetUrlFailed();

} // namespace kv
