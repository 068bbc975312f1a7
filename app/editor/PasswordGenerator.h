#pragma once

#include "core/platform/RandomSource.h"
#include "editor/EditorMessage.h"

#include <cstdint>
#include <string>

namespace kv::editor::generator
{

// The generator's character classes, by the index of their option button.
enum class CharClass { Letters = 0, LettersAndDigits = 1, WithSpecials = 2 };

inline constexpr int kMinLength = 5;
inline constexpr int kMaxLength = 12;

// A whole number from low to high inclusive, from one uniform draw: the integer part of
// r * (high - low + 1) + low. The source is the system's secure generator in the program.
std::int32_t RandomVal(RandomSource &random, std::int32_t low, std::int32_t high);

// True when the character belongs to the class: small letters a to z; digits for classes 1
// and 2; and for class 2 the eleven specials ! # $ % & * . < > @ ^.
bool accepts(CharClass charClass, char c);

// A password of length characters (kMinLength to kMaxLength): codes drawn from 33 to 122
// until one is in the class, then, for classes 1 and 2, a digit put at the 2nd or 4th place
// when none was drawn, then, for class 2, one of # $ % & put at the 5th place when no
// special was drawn.
std::string generate(RandomSource &random, CharClass charClass, int length);

// Delivers a new password into the password box: at once when it is empty, otherwise only
// when the user agrees to replace the current one. The window closes afterwards either way.
void deliver(std::string &passwordBox, const std::string &generated, MessageHost &host);

} // namespace kv::editor::generator
