// SPDX-License-Identifier: GPL-3.0-or-later
#include "service/ServiceHttpServer.h"

#include "service/ConnectionStream.h"

#include <cstdint>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// How long a connection that ends with unread input waits for the client's close.
constexpr std::chrono::milliseconds DrainTime(1000);

// The methods whose body the library reads itself (a DELETE only with Content-Length).
bool LibraryReadsBody(const httplib::Request& request)
{
    const std::string& method = request.method;
    return method == "POST" || method == "PUT" || method == "PATCH" || method == "PRI" ||
           (method == "DELETE" && request.has_header("Content-Length"));
}

// A Content-Length of digits only (RFC 9110, 8.6); false for anything else.
bool ContentLength(const httplib::Request& request, std::uint64_t& length)
{
    if (request.get_header_value_count("Content-Length") != 1)
        return false;
    const std::string value = request.get_header_value("Content-Length");
    if (value.empty() || value.size() > 18)
        return false;
    length = 0;
    for (const char digit : value) {
        if (digit < '0' || digit > '9')
            return false;
        length = length * 10 + static_cast<std::uint64_t>(digit - '0');
    }
    return true;
}
} // namespace

bool TServiceHttpServer::process_and_close_socket(socket_t socket)
{
    using namespace std::chrono;
    TConnectionStream stream(socket, seconds(read_timeout_sec_) + microseconds(read_timeout_usec_),
                             seconds(write_timeout_sec_) + microseconds(write_timeout_usec_));
    const auto stopping = [this] { return svr_sock_ == INVALID_SOCKET; };
    bool unreadInput = false;
    bool connectionClosed = false;
    // Called once the request's headers are in, before it is routed: a GET's body goes here,
    // since the library would read it as the next request (RFC 9112, 6.3: a message's length
    // is that of its body, whatever the method).
    const auto takeBody = [&](httplib::Request& request) {
        if (LibraryReadsBody(request) ||
            (!request.has_header("Content-Length") && !request.has_header("Transfer-Encoding")))
            return;
        std::uint64_t length = 0;
        if (request.has_header("Transfer-Encoding") || !ContentLength(request, length) ||
            (length > 0 && request.get_header_value("Expect") == "100-continue") ||
            !stream.Skip(length)) {
            unreadInput = true;
            connectionClosed = true;
            // So that the answer says the connection ends with it.
            request.headers.erase("Connection");
            request.headers.emplace("Connection", "close");
        }
    };
    bool answered = false;
    for (size_t left = keep_alive_max_count_; left > 0 && !stopping() && !connectionClosed;
         --left) {
        if (!stream.WaitForRequest(seconds(keep_alive_timeout_sec_), stopping))
            break;
        answered = process_request(stream, left == 1, connectionClosed, takeBody);
        if (!answered)
            break;
    }
    ::shutdown(socket, SHUT_WR);
    if (unreadInput)
        stream.Drain(DrainTime);
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
    return answered;
}
