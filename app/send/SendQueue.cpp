/*
 * Turns one stored entry line into the values the send sequence shows and queues, and words its
 * two messages. The script is expanded twice from the same decoded entry: once whole, for display,
 * and once as items whose kinds are settled before the fields go in.
 */
#include "send/SendQueue.h"

#include "send/ScriptLanguage.h"
#include "store/EntryLine.h"

namespace kv::send
{

LoadedEntry loadForSend(std::string_view entryLine)
{
    const Entry entry = entryline::decode(entryLine);
    LoadedEntry loaded;
    loaded.description = entry.description;
    loaded.userId = entry.userId;
    loaded.password = entry.password;
    loaded.commands = script::substitute(entry.keystrokes, entry.userId, entry.password);
    loaded.hasTarget = !entry.targetPath.empty();
    if (loaded.hasTarget) {
        // The path alone decides: a target kind stored without a path is not passed on.
        loaded.targetKind = std::string(1, entry.targetKind);
        loaded.targetPath = entry.targetPath;
    }
    loaded.items = script::parse(entry.keystrokes, entry.userId, entry.password);
    return loaded;
}

std::string programMissingMessage(std::string_view targetPath)
{
    return "Program doesn't exist at\n" + std::string(targetPath)
        + "\n\nNo other keystrokes will be sent.";
}

std::string waitingMessage(std::string_view targetKind)
{
    return std::string("Waiting for ") + (targetKind == "P" ? "program" : "web page")
        + " to load.\n\nPress OK when you are ready to continue\nsending keystrokes from "
          "Keyvane..";
}

} // namespace kv::send
