// The kill -9 campaign of the password file's save: a process saving one of two versions over
// and over is killed at a random moment, again and again. After each kill the clean-up a start
// runs must find exactly what the kill left beside the file and remove it, and the file must be
// one whole version. Prints the counts; exit status 1 at the first round that breaks either.
//
//   kill_saves [rounds] [folder]
#include "core/platform/posix/AtomicFile.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A password file's shape: a first line of cipher bytes ended by CR LF, then a body.
std::string version(char body, std::size_t size)
{
    return std::string(60, '\x96') + "\r\n" + std::string(size, body) + "\r\n";
}

int copiesBeside(const fs::path &folder)
{
    int copies = 0;
    for (const auto &entry : fs::directory_iterator(folder))
        copies += entry.path().filename().string().find(".kvsave-") != std::string::npos;
    return copies;
}

} // namespace

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
    const fs::path folder = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / "kv-kills";
    fs::create_directories(folder);
    const fs::path file = folder / "Pw.kvn";
    const std::string versions[2] {version('a', 4 << 20), version('b', 4 << 20)};
    kv::posix::writeFileAtomically(file, versions[0], nullptr);
    std::mt19937 random(std::random_device {}());
    std::uniform_int_distribution<int> delayUs(0, 30000);

    int leftBehind = 0;
    int removed = 0;
    for (int round = 0; round < rounds; ++round) {
        const pid_t saver = ::fork();
        if (saver == 0) {
            for (unsigned i = 0;; ++i)
                kv::posix::writeFileAtomically(file, versions[i % 2], nullptr);
        }
        ::usleep(useconds_t(delayUs(random)));
        ::kill(saver, SIGKILL);
        ::waitpid(saver, nullptr, 0);
        const int copies = copiesBeside(folder);
        const int cleared = kv::posix::removeLeftovers(file);
        std::ifstream in(file, std::ios::binary);
        const std::string now {std::istreambuf_iterator<char>(in), {}};
        leftBehind += copies;
        removed += cleared;
        if (cleared != copies || copiesBeside(folder) != 0
            || (now != versions[0] && now != versions[1])) {
            std::printf("round %d: %d copies, %d removed, file %s\n", round, copies, cleared,
                        now == versions[0] || now == versions[1] ? "whole" : "DAMAGED");
            return 1;
        }
    }
    std::printf("%d kills: %d left a copy beside the file, %d removed, the file whole every time\n",
                rounds, leftBehind, removed);
    fs::remove_all(folder);
    return 0;
}
