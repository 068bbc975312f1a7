#include "store/EntryLine.h"

#include "store/Cp1252.h"

#include <algorithm>

namespace kv::entryline {

namespace {

constexpr std::string_view kEmptyField = "\xA4\xA4"; // "¤¤"
constexpr std::string_view kTargetStart = "\xC7\xC7"; // "ÇÇ"
constexpr std::string_view kBulletSpace = "\x95 ";   // "• "

std::string_view orEmptyMarker(std::string_view field)
{
    return field.empty() ? kEmptyField : field;
}

std::string fromField(std::string_view field)
{
    return field == kEmptyField ? std::string() : std::string(field);
}

// The text between separator number n and the next one (or the end).
std::string_view fieldAfter(std::string_view line, std::size_t start)
{
    const std::size_t end = line.find(cp1252::kYen, start);
    return line.substr(start, end == std::string_view::npos ? std::string_view::npos
                                                            : end - start);
}

} // namespace

// An empty user ID or password costs two characters, because its marker is what build writes. The
// pad, the separators and the target are not counted. With a 10-character description, no user ID
// and an 8-character password, 2 + 10 + 2 + 8 = 22 are used and 708 remain.
std::size_t keystrokeBudget(std::string_view description, std::string_view userId,
                            std::string_view password)
{
    const std::size_t used = kBulletSpace.size() + description.size()
                             + orEmptyMarker(userId).size() + orEmptyMarker(password).size();
    // The sizes are unsigned, so without this test an overlong entry would wrap round to a huge
    // budget.
    return used >= kLineBudget ? 0 : kLineBudget - used;
}

std::string build(const Entry &entry)
{
    const std::size_t budget = keystrokeBudget(entry.description, entry.userId, entry.password);
    std::string line;
    // The 8 covers three separators and the five characters that frame a target.
    line.reserve(kLineBudget + kPadLength + 8 + entry.targetPath.size());
    line += kBulletSpace;
    line += entry.description;
    line.append(kPadLength, ' ');
    line += cp1252::kYen;
    line += orEmptyMarker(entry.userId);
    line += cp1252::kYen;
    line += orEmptyMarker(entry.password);
    line += cp1252::kYen;
    line += std::string_view(entry.keystrokes).substr(0, budget);
    if (!entry.targetPath.empty()) {
        line += kTargetStart;
        line += entry.targetPath;
        line += cp1252::kCedilla;
        line += '-';
        line += entry.targetKind;
    }
    return line;
}

std::string_view descriptionOf(std::string_view line)
{
    const std::size_t first = line.find(cp1252::kYen);
    const std::size_t head = first == std::string_view::npos ? line.size() : first;
    // The description is what stands before the pad, without the bullet and its space.
    const std::size_t descEnd = head > kPadLength ? head - kPadLength : 0;
    if (descEnd <= kBulletSpace.size())
        return {};
    return line.substr(kBulletSpace.size(), descEnd - kBulletSpace.size());
}

Entry decode(std::string_view line)
{
    Entry entry;
    entry.description = std::string(descriptionOf(line));
    const std::size_t first = line.find(cp1252::kYen);
    if (first == std::string_view::npos)
        return entry;

    const std::string_view user = fieldAfter(line, first + 1);
    entry.userId = fromField(user);
    const std::size_t second = first + 1 + user.size();
    if (second >= line.size())
        return entry;
    const std::string_view pass = fieldAfter(line, second + 1);
    entry.password = fromField(pass);
    const std::size_t third = second + 1 + pass.size();
    if (third >= line.size())
        return entry;

    const std::string_view rest = line.substr(third + 1);
    const bool hasKind = rest.size() >= 3 && rest[rest.size() - 3] == cp1252::kCedilla
                         && rest[rest.size() - 2] == '-'
                         && (rest.back() == 'P' || rest.back() == 'W');
    const std::size_t targetStart = hasKind ? rest.find(kTargetStart) : std::string_view::npos;
    if (targetStart == std::string_view::npos) {
        entry.keystrokes = std::string(rest);
        return entry;
    }
    entry.keystrokes = std::string(rest.substr(0, targetStart));
    const std::size_t pathStart = targetStart + kTargetStart.size();
    const std::size_t pathEnd = rest.size() - 3;
    if (pathEnd > pathStart)
        entry.targetPath = std::string(rest.substr(pathStart, pathEnd - pathStart));
    entry.targetKind = rest.back();
    return entry;
}

bool isAcceptable(std::string_view line)
{
    const std::size_t first = line.find(cp1252::kYen);
    if (first == std::string_view::npos || !line.starts_with(kBulletSpace)
        || first < kBulletSpace.size() + 1 + kPadLength)
        return false;
    // first is at least 2 + 1 + 65 = 68 here, so the subtraction cannot wrap.
    const std::string_view pad = line.substr(first - kPadLength, kPadLength);
    if (pad.find_first_not_of(' ') != std::string_view::npos)
        return false;
    // Every field must be there: a missing separator would shift the rest into another field.
    const std::size_t second = line.find(cp1252::kYen, first + 1);
    const std::size_t third
        = second == std::string_view::npos ? second : line.find(cp1252::kYen, second + 1);
    if (third == std::string_view::npos)
        return false;
    const auto singleLine = [](std::string_view text) {
        return text.find_first_of("\r\n") == std::string_view::npos;
    };
    // The raw fields are tested as well as the decoded ones, because decode gives an empty text
    // both for the marker and for nothing at all; only the marker is accepted.
    const std::string_view user = line.substr(first + 1, second - first - 1);
    const std::string_view password = line.substr(second + 1, third - second - 1);
    const Entry entry = decode(line);
    return !entry.description.empty() && entry.description.size() <= kDescriptionLimit
           && singleLine(entry.description) && !user.empty() && !password.empty()
           && !(entry.userId.empty() && entry.password.empty())
           && entry.userId.size() <= kFieldLimit && entry.password.size() <= kFieldLimit
           && singleLine(entry.userId) && singleLine(entry.password)
           && !entry.keystrokes.empty()
           && entry.keystrokes.size()
                  <= keystrokeBudget(entry.description, entry.userId, entry.password)
           && entry.targetPath.size() <= kMaxTargetLength;
}

std::string toStored(std::string_view entryLine)
{
    const std::size_t first = entryLine.find(cp1252::kYen);
    if (first == std::string_view::npos)
        return std::string(entryLine);
    // The 65 characters are dropped without a look at them, so the line must still have its pad;
    // applied to a stored line this would eat into the description.
    const std::size_t keep = first > kPadLength ? first - kPadLength : 0;
    std::string stored(entryLine.substr(0, keep));
    stored += entryLine.substr(first);
    return stored;
}

std::optional<std::string> fromStored(std::string_view storedLine)
{
    const std::size_t first = storedLine.find(cp1252::kYen);
    if (first == std::string_view::npos)
        return std::nullopt;
    std::string line;
    line.reserve(storedLine.size() + kPadLength);
    line += storedLine.substr(0, first);
    line.append(kPadLength, ' ');
    line += storedLine.substr(first);
    return line;
}

} // namespace kv::entryline
