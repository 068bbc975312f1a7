#include "core/platform/x11/StrokePlan.h"

#include "send/KeyNotation.h"

#include <algorithm>

namespace kv::x11 {

std::optional<StrokePlan> StrokePlan::make(const KeyboardMap &map,
                                           const std::vector<notation::Stroke> &strokes,
                                           KeyCode altKey)
{
    StrokePlan plan;
    plan.m_spare = map.spareKeys();
    plan.m_strokes.reserve(strokes.size());
    for (const notation::Stroke &stroke : strokes) {
        if (stroke.alt && altKey == 0)
            return std::nullopt;
        Planned planned {{}, NoSymbol, stroke.alt};
        auto placement = map.find(stroke.keysym);
        if (!placement && stroke.alternative != 0)
            placement = map.find(stroke.alternative);
        if (placement)
            planned.placement = *placement;
        else if (plan.m_spare.empty())
            return std::nullopt;
        else
            planned.borrowed = stroke.keysym;
        plan.m_strokes.push_back(planned);
    }
    return plan;
}

StrokePlan::Run StrokePlan::runFrom(std::size_t begin)
{
    Run run {begin, begin, {}};
    for (; run.end < m_strokes.size(); ++run.end) {
        Planned &planned = m_strokes[run.end];
        if (planned.borrowed == NoSymbol)
            continue;
        auto it = std::find_if(run.borrowed.begin(), run.borrowed.end(),
                               [&](const auto &pair) { return pair.second == planned.borrowed; });
        if (it == run.borrowed.end()) {
            if (run.borrowed.size() == m_spare.size())
                break;
            run.borrowed.emplace_back(m_spare[run.borrowed.size()], planned.borrowed);
            it = run.borrowed.end() - 1;
        }
        planned.placement = KeyboardMap::Placement {it->first, {}};
    }
    return run;
}

} // namespace kv::x11
