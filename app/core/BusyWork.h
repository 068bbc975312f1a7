#pragma once

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace kv {

// Runs work that takes a noticeable time (a key derivation: half a second or more) on a worker
// thread, while this thread keeps its windows painted under a wait cursor, and returns once the
// work is done. User input waits until then (it is not lost): nothing the user clicks can reach
// a handler while the work runs, so the work may use state that handlers change. A window
// manager's request to close a window meanwhile is turned away, so the caller's window is still
// there when the call returns. The work must not touch widgets. The thread is not left running:
// the call returns only after it ended.
void runWhileBusy(const std::function<void()> &work);

// The same for work with a result.
template <typename Work>
auto whileBusy(Work &&work) -> std::invoke_result_t<Work &>
{
    using Result = std::invoke_result_t<Work &>;
    if constexpr (std::is_void_v<Result>) {
        runWhileBusy(std::forward<Work>(work));
    } else {
        std::optional<Result> result;
        runWhileBusy([&] { result.emplace(work()); });
        return std::move(*result);
    }
}

} // namespace kv
