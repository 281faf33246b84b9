// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/RefusingAddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

// Binds a loopback socket on the first call and keeps its port in a static, so every call returns
// the same address.
QString RefusingAddress()
{
    // Made once and kept open until the program ends.
    static const quint16 port = [] {
        const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The port is still zero here, so bind picks a free one and getsockname writes it into
        // address. A throw leaves the static unset, and the next call tries again.
        if (holder < 0 || ::bind(holder, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("no loopback port to refuse connections on");
        return ntohs(address.sin_port);
    }();
    return QStringLiteral("127.0.0.1:%1").arg(port);
}
