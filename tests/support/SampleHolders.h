#pragma once

#include "store/EntryLine.h"
#include "store/Holders.h"
#include "support/TestText.h"

namespace kv::test {

// Holders with something in every field a password file keeps: code-page characters, an empty
// reserved value, a "¥" inside one, entries at their field limits and one with a web target.
// Password "Secret1", recovery answer "Rex".
inline Holders sampleHolders()
{
    Holders h;
    h.txtAdmin = "Secret1";
    h.txtQuestion = cp("Name of the café?");
    h.txtAnswer = "Rex";
    h.txtDefaults = "110A21";
    h.reserved = { "r1", "", cp("r¥3"), "r4" };
    h.lstDesc = {
        entryline::build(
            { "Bank", "me", "pw", cp("{@USER@}  {TAB}  {@PASSWORD@}  {ENTER}"), "", 'P' }),
        entryline::build({ cp("Ünïcode ¤"), "", "only-pass", "{@PASSWORD@}", "", 'P' }),
        entryline::build({ std::string(500, 'd'), std::string(40, 'u'), std::string(40, 'p'),
                           std::string(300, 'k'), "https://example.com/login", 'W' }),
    };
    return h;
}

} // namespace kv::test
