#pragma once

#include "core/platform/FocusGuard.h"

#include <QDBusContext>
#include <QObject>
#include <QString>

#include <optional>

class QEventLoop;

namespace kv::kde {

// The active window on KDE Plasma (Wayland), asked of KWin: a small script, loaded through KWin's
// D-Bus scripting interface, reports the active window back to this object over D-Bus. A window
// is the same window by KWin's internal id alone: its caption changes as the user works in it
// (a browser's tab, an editor's modified mark), and is kept only as the remembered title.
//
// Any program on the session bus can call the report method, so a report is believed only when
// it comes from the connection that owns KWin's service (asked of the bus daemon for each
// question, and the only one the script is loaded into), while that question waits, and carries
// the random token written into that question's script. Anything else is dropped, and a
// question without such an answer means the active window is not known.
class KWinFocusGuard : public QObject, protected QDBusContext, public FocusGuard {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.keyvane.FocusReport")
public:
    KWinFocusGuard();
    ~KWinFocusGuard() override;

    void remember() override;
    // False also when KWin did not answer, now or at remember(): an unanswered question is
    // never taken for a yes.
    bool stillThere() override;
    bool rememberedNoWindow() override;
    bool rememberedOwnWindow() override;
    std::string rememberedTitle() override;

public slots:
    // Called by the script: the question's token, the active window's internal id, resource
    // class and caption, all empty when no window is active.
    Q_SCRIPTABLE void report(const QString &token, const QString &id,
                             const QString &resourceClass, const QString &caption);

private:
    struct Window {
        QString id; // empty: no window was active
        QString resourceClass;
        QString caption;
    };
    // The active window; nullopt when KWin did not answer.
    std::optional<Window> activeWindow();

    bool m_registered = false;
    // The open question: KWin's connection and the token its script answers with; both empty
    // while no question waits.
    QString m_kwinConnection;
    QString m_token;
    std::optional<Window> m_answer;
    QEventLoop *m_waiting = nullptr;
    std::optional<Window> m_remembered;
};

} // namespace kv::kde
