#pragma once

#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kv::test {

// A listening socket standing for a compositor that has stopped answering: it takes every
// connection, then says nothing (or, when asked to hang up, closes each at once). Until it is
// destroyed; the path is replaced if it exists.
class MuteSocket {
public:
    MuteSocket(const std::filesystem::path &path, bool hangUp)
    {
        ::unlink(path.c_str());
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        m_listening = ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
            && ::listen(m_fd, 8) == 0;
        m_taker = std::thread([this, hangUp] {
            for (int client; (client = ::accept(m_fd, nullptr, nullptr)) >= 0;) {
                if (hangUp)
                    ::close(client);
                else
                    m_clients.push_back(client);
            }
        });
    }
    ~MuteSocket()
    {
        ::shutdown(m_fd, SHUT_RDWR);
        m_taker.join();
        ::close(m_fd);
        for (const int client : m_clients)
            ::close(client);
    }
    MuteSocket(const MuteSocket &) = delete;
    MuteSocket &operator=(const MuteSocket &) = delete;

    bool listening() const { return m_listening; }

private:
    int m_fd = -1;
    bool m_listening = false;
    std::vector<int> m_clients;
    std::thread m_taker;
};

} // namespace kv::test
