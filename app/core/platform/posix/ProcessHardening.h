#pragma once

namespace kv::posix {

// Keeps the process's memory, which holds the admin password and every entry in clear, out of
// core files and away from other processes of the same user: the process becomes non-dumpable
// and its core size limit (soft and hard) zero. Call first in main, before any secret is read.
// False when the system refused either step.
bool hardenProcess();

} // namespace kv::posix
