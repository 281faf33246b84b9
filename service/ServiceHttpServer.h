// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <httplib.h>

// The HTTP library's server with the service's own handling of one connection, which the
// library lets a derived class take over:
// - one stream for the whole connection, so that a pipelined request is kept (the library
//   makes a stream per request and drops what it read ahead);
// - the body of a request that the library does not read (any GET) is never taken for the
//   next request: a body of known length is read and dropped, and after a body of unknown
//   length (Transfer-Encoding, a malformed Content-Length, or one held back for "Expect:
//   100-continue") the connection ends with the answer;
// - a connection waiting for its next request ends as soon as the server stops.
class TServiceHttpServer : public httplib::Server
{
private:
    bool process_and_close_socket(socket_t socket) override;
};
