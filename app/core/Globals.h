#pragma once

#include <QString>

class QWidget;

#include <filesystem>

namespace kv {

// Keeps window events flowing for n milliseconds, then returns.
void WaitMs(int n);
// True when an open (created and not yet closed) top-level window has this object name,
// compared case-insensitively.
bool IsFormLoaded(const QString &name);
// The open window of that name (case-insensitive), or nullptr. A window that was closed but not
// yet deleted does not count.
QWidget *FindForm(const QString &name);
// Keeps window events flowing while a window of that name is open, checking every pollMs (and,
// in the real program, as soon as a window closes).
void WaitWhileFormLoaded(const QString &name, int pollMs);
// True when a file or folder exists at the path.
bool PathExists(const std::filesystem::path &path);

} // namespace kv
