// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace httplib {
class Server;
}

// Binds server's listening socket to host:port (port 0: one the system picks) and gives the
// port. Raises EQuillbridgeError "cannot listen on HOST:PORT: REASON" when the address cannot
// be had, a taken port among them: a second service never shares the port of a first.
int BindListener(httplib::Server& server, const QString& host, int port);

// host:port as the log and the messages write it, an IPv6 address in brackets.
QString ShownAddress(const QString& host, int port);
