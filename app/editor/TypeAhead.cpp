#include "editor/TypeAhead.h"

#include "editor/EditorText.h"

namespace kv::editor
{

namespace
{

// The description starts at the third character of its entry line.
bool matches(const std::string &line, std::string_view text)
{
    constexpr std::size_t kDescriptionStart = 2;
    if (line.size() < kDescriptionStart)
        return false;
    return text::upper(std::string_view(line).substr(kDescriptionStart, text.size())) == text;
}

std::optional<std::size_t> firstMatch(
    const std::vector<std::string> &lines, std::string_view text, std::size_t from = 0)
{
    for (std::size_t i = from; i < lines.size(); ++i)
        if (matches(lines[i], text))
            return i;
    return std::nullopt;
}

std::optional<std::size_t> orKeep(
    std::optional<std::size_t> found, std::optional<std::size_t> selected)
{
    return found ? found : selected;
}

// The next entry after the selected one that starts with c, wrapping to the top once.
std::optional<std::size_t> cycle(
    const std::vector<std::string> &lines, std::optional<std::size_t> selected, std::string_view c)
{
    if (!selected || *selected >= lines.size())
        return selected;
    if (auto next = firstMatch(lines, c, *selected + 1))
        return next;
    if (auto wrapped = firstMatch(lines, c))
        return wrapped;
    return selected;
}

} // namespace

std::optional<std::size_t> TypeAhead::key(
    char c, const std::vector<std::string> &lines, std::optional<std::size_t> selected)
{
    const std::string key(1, c);
    if (!m_lastKey.empty() && m_typedPrefix.empty()) {
        // The timer ran out since the last key: the same key cycles, another starts afresh.
        if (text::upper(key) == text::upper(m_lastKey))
            return cycle(lines, selected, key);
        m_lastKey.clear();
    }
    if (m_lastKey.empty()) {
        m_typedPrefix = key;
        m_lastKey = key;
        return orKeep(firstMatch(lines, key), selected);
    }
    if (key == m_lastKey)
        return cycle(lines, selected, key);
    m_typedPrefix += key;
    return orKeep(firstMatch(lines, m_typedPrefix), selected);
}

} // namespace kv::editor
