#include "FuzzChecks.h"

#include "store/EntryLine.h"

namespace kv::fuzz {

namespace {

// The kind only means something with a target: compare entries without it otherwise.
Entry comparable(Entry entry)
{
    if (entry.targetPath.empty())
        entry.targetKind = 'P';
    return entry;
}

} // namespace

std::string checkEntryLine(std::string_view line)
{
    const Entry entry = entryline::decode(line);
    if (entry.userId.find('\xA5') != std::string::npos
        || entry.password.find('\xA5') != std::string::npos)
        return "a decoded user ID or password holds the separator";
    if (entry.description.find('\xA5') != std::string::npos)
        return "a decoded description holds the separator";

    // Whatever a line decodes to is stored and read back the same, as long as its keystrokes
    // fit the budget (the builder cuts them otherwise).
    const std::string rebuilt = entryline::build(entry);
    const std::size_t budget
        = entryline::keystrokeBudget(entry.description, entry.userId, entry.password);
    if (entry.keystrokes.size() <= budget
        && comparable(entryline::decode(rebuilt)) != comparable(entry))
        return "building a decoded entry and decoding it again changed it";

    // The stored form drops exactly the pad, and the pad comes back.
    const std::string stored = entryline::toStored(rebuilt);
    if (stored.size() + entryline::kPadLength != rebuilt.size())
        return "the stored form did not drop exactly the pad";
    if (entryline::fromStored(stored) != rebuilt)
        return "a stored line did not give its entry line back";
    if (line.find('\xA5') == std::string_view::npos) {
        if (entryline::fromStored(line))
            return "a line without a separator was read as a stored line";
    } else if (entryline::toStored(*entryline::fromStored(line)) != line) {
        return "adding and dropping the pad changed a stored line";
    }
    return {};
}

} // namespace kv::fuzz
