#pragma once

namespace kv {

struct Holders;

// Makes the keys for the password, question and answer now in the holders (a new password was
// set, or an old-format file is converted): the key derivation runs here, a second or so, under a
// wait cursor with the windows still painting, so that no save has to derive. A failure is told
// to the user with its reason; false then (the next save derives the keys itself).
bool makeNewKeys(Holders &holders);

} // namespace kv
