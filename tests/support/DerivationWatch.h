#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

namespace kv::test {

// Watches the key derivations of one test: while it lives, each derivation (on whatever thread
// it runs) waits until this thread has seen it, and is counted as shown to the user when the wait
// cursor was on meanwhile. A derivation run on this very thread cannot be seen: it waits a
// bounded time and counts as not shown, which is the fault this finds (a window that hangs
// without a word).
class DerivationWatch : public QObject {
public:
    // `look`, when given, runs on this thread once during each derivation (to look at the
    // windows while the work goes on).
    explicit DerivationWatch(std::function<void()> look = {});
    ~DerivationWatch() override;

    int derivations() const;
    int underWaitCursor() const;
    // True when every derivation so far was seen under the wait cursor, and there was one.
    bool allShown() const { return derivations() > 0 && underWaitCursor() == derivations(); }

private:
    QTimer m_timer;
    std::function<void()> m_look;
};

} // namespace kv::test
