#pragma once

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kv::test {

// The attack of a file renamed to and from a FIFO under one name, as fast as it goes, while
// `read` reads that name `rounds` times in a child process. True when every read returned
// within the deadline; a reader that blocked is killed (a read blocked in open cannot be freed
// otherwise: its FIFO is already gone from the folder).
inline bool readsNeverBlockOnSwappedFifo(const std::filesystem::path &name,
                                         const std::string &fileBytes,
                                         const std::function<void()> &read, int rounds,
                                         std::chrono::seconds deadline = std::chrono::seconds(60))
{
    const std::filesystem::path file = name.string() + ".file";
    const std::filesystem::path fifo = name.string() + ".fifo";
    std::ofstream(name, std::ios::binary) << fileBytes;
    const pid_t child = ::fork();
    if (child == 0) {
        for (int i = 0; i < rounds; ++i)
            read();
        ::_exit(0);
    }
    if (child < 0)
        return false;
    std::atomic<bool> stop {false};
    std::thread swapper([&] {
        while (!stop) {
            std::ofstream(file, std::ios::binary) << fileBytes;
            std::rename(file.c_str(), name.c_str());
            ::mkfifo(fifo.c_str(), 0600);
            std::rename(fifo.c_str(), name.c_str());
        }
    });
    const auto end = std::chrono::steady_clock::now() + deadline;
    int status = 0;
    pid_t done = 0;
    while ((done = ::waitpid(child, &status, WNOHANG)) == 0
           && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stop = true;
    swapper.join();
    if (done == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return false;
    }
    return done == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace kv::test
