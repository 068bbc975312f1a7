#pragma once

#include "core/platform/Printers.h"

namespace kv::print_module {

// Printing is built as a module of its own, beside the program, and loaded the first time the
// program prints: the print support library and what it brings stay out of every start, where
// they would only delay the first window.
inline constexpr char kFileName[] = "libkvprint.so";

// The module's one entry point, exported under this name: makes the system's printers. The
// caller owns the result.
inline constexpr char kEntryName[] = "kvMakePrinters";
using MakePrinters = Printers *(*)();

} // namespace kv::print_module
