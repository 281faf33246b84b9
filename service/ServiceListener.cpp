// SPDX-License-Identifier: GPL-3.0-or-later
#include "service/ServiceListener.h"

#include "base/Errors.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <httplib.h>
#include <netdb.h>
#include <QCoreApplication>
#include <sys/socket.h>

namespace {
// Why getaddrinfo cannot resolve host, or an empty text when it can.
QString ResolveProblem(const std::string& host)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    const int status = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (found != nullptr)
        ::freeaddrinfo(found);
    return status == 0 ? QString() : QString::fromLocal8Bit(::gai_strerror(status));
}

void SetListenOptions(int socket)
{
    const int yes = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // An Apertium pipeline outliving the service must not keep the port.
    ::fcntl(socket, F_SETFD, FD_CLOEXEC);
}

QString Lowered(QString reason)
{
    if (!reason.isEmpty())
        reason[0] = reason[0].toLower();
    return reason;
}
} // namespace

QString ShownAddress(const QString& host, int port)
{
    const QString shownHost = host.contains(u':') ? u'[' + host + u']' : host;
    return QStringLiteral("%1:%2").arg(shownHost).arg(port);
}

int BindListener(httplib::Server& server, const QString& host, int port)
{
    // The library's default sets SO_REUSEPORT, with which a second service binds the same port
    // and the kernel shares the connections between the two: a client would get answers from
    // either engine. SO_REUSEADDR alone still refuses a port that another socket listens on,
    // and lets a restarted service bind while connections of the last one linger in TIME_WAIT.
    // The library tells a failure by -1 only; errno is cleared once the socket exists, so that
    // after a failure it holds the reason of bind() or listen().
    bool socketMade = false;
    server.set_socket_options([&socketMade](int socket) {
        SetListenOptions(socket);
        socketMade = true;
        errno = 0;
    });
    const std::string hostBytes = host.toStdString();
    errno = 0;
    const int bound = port == 0 ? server.bind_to_any_port(hostBytes)
                                : (server.bind_to_port(hostBytes, port) ? port : -1);
    const int error = errno;
    // The server keeps its hook; this one must not outlive socketMade.
    server.set_socket_options(SetListenOptions);
    if (bound > 0)
        return bound;
    QString reason;
    if (!socketMade)
        reason = ResolveProblem(hostBytes);
    if (reason.isEmpty() && error != 0)
        reason = QString::fromLocal8Bit(std::strerror(error));
    if (reason.isEmpty())
        reason = QCoreApplication::translate("ServiceListener", "the system gave no reason");
    throw EQuillbridgeError(
        QCoreApplication::translate("ServiceListener", "cannot listen on %1: %2")
            .arg(ShownAddress(host, port), Lowered(reason)));
}
