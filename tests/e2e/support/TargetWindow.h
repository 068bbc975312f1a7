#pragma once

#include "TargetRecording.h"
#include "XDesktop.h"

#include <optional>

namespace kv::e2e {

// The recording target window (kv_target) on the private X desktop: a text box that holds the
// keyboard focus and reports what it received. Journeys type into it and compare.
class TargetWindow : public TargetRecording {
public:
    // Starts kv_target with a unique title and waits for its window. Check isReady().
    // platform: the toolkit platform it runs on ("wayland", "xcb"); empty for the desktop's.
    // kind: Title::Counts for a title that counts the characters received.
    explicit TargetWindow(Desktop &desktop, const QString &title = QStringLiteral("kv_target"),
                          const QString &platform = {}, Title kind = Title::Fixed);

    bool isReady() const { return m_window.has_value(); }
    WindowId window() const { return m_window.value_or(0); }
    // Gives the target the keyboard focus.
    bool activate() const;

private:
    Desktop &m_desktop;
    std::optional<WindowId> m_window;
};

} // namespace kv::e2e
