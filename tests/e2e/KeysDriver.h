#pragma once

#include "XDesktop.h"

#include <QString>

class QProcess;

namespace kv::e2e
{

// The keystroke sender in its own process on the desktop (kv_keysdriver), spoken to one
// command line at a time.
class KeysDriver
{
public:
    explicit KeysDriver(XDesktop &desktop);
    bool isReady() const { return m_process != nullptr; }

    // Sends a command and waits for its answer line ("" when none came).
    QString command(const QString &line, int timeoutMs = 60000);
    // Sends a command without waiting; collect the answer with answer().
    void post(const QString &line);
    QString answer(int timeoutMs = 60000);

private:
    QProcess *m_process = nullptr;
};

} // namespace kv::e2e
