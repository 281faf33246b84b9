// SPDX-License-Identifier: GPL-3.0-or-later
#include "service/ConnectionWatch.h"

#include "service/ServiceLog.h"
#include "service/SocketAddress.h"

#include <cstdlib>
#include <dirent.h>
#include <sys/socket.h>
#include <vector>

namespace {
// "address port" of a socket's peer, as the request's remote_addr carries it; empty
// when fd is no connected TCP socket on port.
std::string ClientOf(int fd, int port)
{
    int type = 0;
    socklen_t length = sizeof type;
    // Descriptors that are files or pipes fail getsockopt here, and datagram sockets fail the type
    // test, so neither reaches the address look-ups.
    if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM)
        return {};
    std::string localAddress;
    int localPort = 0;
    std::string peerAddress;
    int peerPort = 0;
    if (!LocalAddress(fd, localAddress, localPort) || localPort != port ||
        !PeerAddress(fd, peerAddress, peerPort))
        return {};
    // Must match the key RequestStarted and RequestEnded build, character for character; otherwise
    // a busy connection would get a second entry that looks idle and be shut down in mid-request.
    return peerAddress + ' ' + std::to_string(peerPort);
}

std::vector<int> OpenDescriptors()
{
    std::vector<int> found;
    DIR* folder = ::opendir("/proc/self/fd");
    if (folder == nullptr)
        return found;
    // The listing includes the descriptor opendir itself opened, which is closed again before the
    // caller uses the result.
    const int own = ::dirfd(folder);
    while (const dirent* entry = ::readdir(folder)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        // Entries that are not wholly a number, such as "." and "..", are passed over.
        if (*end == '\0' && end != entry->d_name && fd != own)
            found.push_back(static_cast<int>(fd));
    }
    ::closedir(folder);
    return found;
}
} // namespace

// FThread is declared last and so initialised last: Watch starts at once and reads the other
// members.
TConnectionWatch::TConnectionWatch(int port, std::chrono::milliseconds headerTimeout,
                                   std::chrono::milliseconds stopTime)
    : FPort(port), FHeaderTimeout(headerTimeout), FStopTime(stopTime), FThread([this] { Watch(); })
{
}

TConnectionWatch::~TConnectionWatch()
{
    {
        const std::lock_guard lock(FLock);
        FEnding = true;
    }
    FWake.notify_all();
    // Waits for a Look under way to finish, so the members outlive their last use by the thread.
    FThread.join();
}

void TConnectionWatch::RequestStarted(const std::string& address, int port)
{
    const std::lock_guard lock(FLock);
    // Creates the entry if no Look has met this connection yet.
    TState& state = FConnections[address + ' ' + std::to_string(port)];
    state.InRequest = true;
}

void TConnectionWatch::RequestEnded(const std::string& address, int port)
{
    const std::lock_guard lock(FLock);
    TState& state = FConnections[address + ' ' + std::to_string(port)];
    state.InRequest = false;
    // The wait for the next request's headers is measured from here, not from the accept.
    state.Since = std::chrono::steady_clock::now();
}

void TConnectionWatch::StopAll()
{
    {
        const std::lock_guard lock(FLock);
        FStopping = true;
        FStopSince = std::chrono::steady_clock::now();
    }
    // At once, so that the connections that are not in a request are ended before the caller
    // goes on; the watching thread then looks every 20 ms.
    Look();
    FWake.notify_all();
}

void TConnectionWatch::Watch()
{
    std::unique_lock lock(FLock);
    while (!FEnding) {
        // Look takes FLock itself, and a std::mutex must not be locked twice by one thread.
        lock.unlock();
        Look();
        lock.lock();
        FWake.wait_for(lock, std::chrono::milliseconds(FStopping ? 20 : 250));
    }
}

void TConnectionWatch::Look()
{
    const auto now = std::chrono::steady_clock::now();
    std::vector<std::pair<int, std::string>> sockets;
    // The descriptors are examined before FLock is taken, so these system calls do not hold up the
    // threads reporting requests.
    for (int fd : OpenDescriptors()) {
        std::string client = ClientOf(fd, FPort);
        if (!client.empty())
            sockets.emplace_back(fd, std::move(client));
    }
    std::vector<std::pair<int, std::string>> overdue;
    bool stopping = false;
    bool pastStopTime = false;
    {
        const std::lock_guard lock(FLock);
        stopping = FStopping;
        pastStopTime = FStopping && now - FStopSince > FStopTime;
        for (auto& [key, state] : FConnections)
            state.Seen = false;
        for (const auto& [fd, client] : sockets) {
            auto [at, added] = FConnections.try_emplace(client);
            // Without this a new entry would keep the clock's epoch as its start and could be
            // overdue at first sight.
            if (added)
                at->second.Since = now;
            at->second.Seen = true;
            // A request under way is answered, also during a stop, until the stop time is over.
            const bool idle = !at->second.InRequest;
            // With a header time-out of 5000 ms, a connection idle for 5001 ms is overdue and one
            // idle for 5000 ms is not; during a stop, idle alone is enough.
            if ((idle && (FStopping || now - at->second.Since > FHeaderTimeout)) || pastStopTime)
                overdue.emplace_back(fd, client);
        }
        // Forgets clients whose socket this look did not find, which keeps the map from growing
        // with every past connection.
        std::erase_if(FConnections, [](const auto& item) { return !item.second.Seen; });
    }
    for (const auto& [fd, client] : overdue) {
        // Looked at again just before: the descriptor may have been closed and reused since.
        if (ClientOf(fd, FPort) != client)
            continue;
        ::shutdown(fd, SHUT_RDWR);
        if (pastStopTime)
            LogLine(QStringLiteral("ended a request still unanswered %1 ms after the stop")
                        .arg(FStopTime.count()));
        else if (!stopping)
            LogLine(QStringLiteral("closed a connection that sent no request within %1 ms")
                        .arg(FHeaderTimeout.count()));
    }
}
