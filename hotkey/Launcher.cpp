/*
 * Starts a program with posix_spawn, describing the child's files, folder, session and signals
 * beforehand in the two spawn objects. It returns without waiting for the program to finish.
 */
#include "Launcher.h"

#include "SpecialFolders.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>

extern char **environ;

namespace kv::hotkey {

int startDetached(const std::vector<std::string> &argv)
{
    if (argv.empty())
        return EINVAL;
    std::vector<char *> args;
    // The pointers borrow the strings of argv, which stay alive throughout the call.
    for (const auto &arg : argv)
        args.push_back(const_cast<char *>(arg.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto home = shortcut::homeFolder();
    // With no known home folder the child keeps the caller's working directory.
    if (home)
        posix_spawn_file_actions_addchdir_np(&actions, home->c_str());
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    // Ignored and blocked signals survive exec, so without this reset the program would inherit
    // the caller's ignored SIGCHLD.
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes,
        POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = 0;
    const int error = posix_spawn(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return error;
}

} // namespace kv::hotkey
