#pragma once

#include "core/platform/portal/FocusGuard.h"

#include <QObject>
#include <QString>

#include <optional>

class QEventLoop;

namespace kv::portal {

// The active window on KDE Plasma (Wayland), asked of KWin: a small script, loaded through KWin's
// D-Bus scripting interface, reports the active window's id back to this object over D-Bus.
class KWinFocusGuard : public QObject, public FocusGuard {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.keyvane.FocusReport")
public:
    KWinFocusGuard();
    ~KWinFocusGuard() override;

    void remember() override;
    bool isRemembered() override;
    bool rememberedNone() override;
    bool rememberedOwn() override;

public slots:
    // Called by the script: the active window's id, pid, class and caption separated by spaces,
    // empty when none is active.
    Q_SCRIPTABLE void report(const QString &window);

private:
    // The active window's id ("" for none); nullopt when KWin did not answer.
    std::optional<QString> activeWindow();

    bool m_registered = false;
    std::optional<QString> m_answer;
    QEventLoop *m_waiting = nullptr;
    std::optional<QString> m_remembered;
};

} // namespace kv::portal
