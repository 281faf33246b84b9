// SPDX-License-Identifier: GPL-3.0-or-later
#include "service/SocketAddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {
// Picks the address layout by its family. Another family, such as a Unix socket's, gives false
// before address or port is written.
bool Split(const sockaddr_storage& socketAddress, std::string& address, int& port)
{
    // INET6_ADDRSTRLEN has room for the longest IPv6 text with its closing zero, hence for IPv4
    // too.
    char text[INET6_ADDRSTRLEN] = {};
    if (socketAddress.ss_family == AF_INET) {
        const auto* ip4 = reinterpret_cast<const sockaddr_in*>(&socketAddress);
        // The port is stored in network byte order: the bytes 0x22 0x21 become 8737 on every host.
        port = ntohs(ip4->sin_port);
        ::inet_ntop(AF_INET, &ip4->sin_addr, text, sizeof text);
    } else if (socketAddress.ss_family == AF_INET6) {
        const auto* ip6 = reinterpret_cast<const sockaddr_in6*>(&socketAddress);
        port = ntohs(ip6->sin6_port);
        ::inet_ntop(AF_INET6, &ip6->sin6_addr, text, sizeof text);
    } else {
        return false;
    }
    address = text;
    return true;
}
} // namespace

bool PeerAddress(int fd, std::string& address, int& port)
{
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    // Split runs only after getpeername() has succeeded, since peer is otherwise still zeroed.
    return ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0 &&
           Split(peer, address, port);
}

bool LocalAddress(int fd, std::string& address, int& port)
{
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    return ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0 &&
           Split(local, address, port);
}
