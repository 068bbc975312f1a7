#pragma once

#include <QPixmap>

namespace kv::skins {

// The picture of a skin code ("1" to "9", "A", "B"): read from the program's resources the
// first time it is asked for, so a start-up pays only for the skin it shows. A null pixmap for
// "0" and for a code that names no picture.
QPixmap picture(char code);

// The resource path of the picture of skin index 1 to 11 ("Image1" ... "ImageB").
QString resourcePath(int index);

} // namespace kv::skins
