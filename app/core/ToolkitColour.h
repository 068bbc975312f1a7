#pragma once

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

#include <cstdint>

namespace kv {

// A colour as the forms toolkit writes it, &H00BBGGRR; a value with the top bit set names a
// system colour, of which the program uses only the button-text colour.
inline QColor toolkitColour(std::uint32_t value)
{
    if (value & 0x80000000u)
        return QGuiApplication::palette().color(QPalette::ButtonText);
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

} // namespace kv
