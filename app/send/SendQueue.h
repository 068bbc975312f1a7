#pragma once

#include "send/ScriptLanguage.h"

#include <string>
#include <string_view>
#include <vector>

// The part of sending that needs no window: what the selected entry line puts into the main
// window's fields and the item queue, and the texts the sequence shows. Code-page byte strings.
namespace kv::send
{

struct LoadedEntry {
    std::string description;
    std::string userId; // empty for the empty-field marker
    std::string password; // likewise
    std::string commands; // the script with "@USER@" and "@PASSWORD@" substituted
    // Only a line that carries a target sets the target holders; otherwise they keep theirs.
    bool hasTarget = false;
    std::string targetKind; // "P" or "W"
    std::string targetPath;
    // The queue in sending order, unfilled variables dropped, each item with its kind (decided
    // before the fields were put in: re-classifying an item's text would obey a password that
    // reads like a key name).
    std::vector<script::Item> items;

    bool operator==(const LoadedEntry &) const = default;
};

LoadedEntry loadForSend(std::string_view entryLine);

// "Program doesn't exist at", the path, and that nothing more will be typed.
std::string programMissingMessage(std::string_view targetPath);
inline constexpr std::string_view kProgramMissingTitle = "Program can't be started!";
// The question of a "{@MSG_BOX@}" item: waits for a program ("P") or a web page (any other).
std::string waitingMessage(std::string_view targetKind);
inline constexpr std::string_view kWaitingTitle = "Waiting ...";

} // namespace kv::send
