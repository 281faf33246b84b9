// SPDX-License-Identifier: GPL-3.0-or-later
#include "service/ConnectionStream.h"

#include "service/SocketAddress.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>

namespace {
// Gives timed reading and writing on one connected socket, with a buffer on the receiving side
// only. Bytes between FStart and FEnd have been received but not yet handed out, and poll knows
// nothing of them, so is_readable, read and WaitForRequest look there before they ask the socket.
// Waiting goes through WaitFor, which turns a time limit into poll calls.
constexpr size_t BufferSize = 4096;
} // namespace

TConnectionStream::TConnectionStream(int socket, std::chrono::microseconds readTimeout,
                                     std::chrono::microseconds writeTimeout)
    : FSocket(socket), FReadTimeout(readTimeout), FWriteTimeout(writeTimeout), FBuffer(BufferSize)
{
}

bool TConnectionStream::WaitFor(short events, std::chrono::microseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Rounded up, so that 0.3 ms left waits 1 ms instead of giving up early. A deadline
        // already past becomes 0, which still looks once.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd one{FSocket, events, 0};
        const int ready = ::poll(&one, 1, static_cast<int>(std::max<long long>(0, left.count())));
        // Also true for a hang-up or an error, which the following recv or send then reports.
        if (ready > 0)
            return true;
        // A signal does not end the wait; the loop goes on with the time that is left.
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

bool TConnectionStream::is_readable() const
{
    return FStart < FEnd || WaitFor(POLLIN, FReadTimeout);
}

bool TConnectionStream::is_writable() const
{
    return WaitFor(POLLOUT, FWriteTimeout);
}

// Returns at most size bytes, 0 when the peer has closed, and -1 on time-out or error. If 300
// bytes arrive and 100 are asked for, the other 200 serve later calls without touching the socket.
ssize_t TConnectionStream::read(char* data, size_t size)
{
    if (FStart == FEnd) {
        if (!WaitFor(POLLIN, FReadTimeout))
            return -1;
        ssize_t got = 0;
        do
            got = ::recv(FSocket, FBuffer.data(), FBuffer.size(), 0);
        while (got < 0 && errno == EINTR);
        if (got <= 0)
            return got;
        FStart = 0;
        FEnd = static_cast<size_t>(got);
    }
    const size_t count = std::min(size, FEnd - FStart);
    std::memcpy(data, FBuffer.data() + FStart, count);
    FStart += count;
    return static_cast<ssize_t>(count);
}

// May send less than size, so the caller has to go on with the rest. MSG_NOSIGNAL turns a closed
// peer into an error result instead of a SIGPIPE.
ssize_t TConnectionStream::write(const char* data, size_t size)
{
    if (!is_writable())
        return -1;
    ssize_t sent = 0;
    do
        sent = ::send(FSocket, data, size, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    return sent;
}

void TConnectionStream::get_remote_ip_and_port(std::string& address, int& port) const
{
    PeerAddress(FSocket, address, port);
}

void TConnectionStream::get_local_ip_and_port(std::string& address, int& port) const
{
    LocalAddress(FSocket, address, port);
}

bool TConnectionStream::WaitForRequest(std::chrono::milliseconds timeout,
                                       const std::function<bool()>& stopping)
{
    // The start of the next request may have arrived together with the previous one.
    if (FStart < FEnd)
        return true;
    // Waiting in slices lets stopping be asked about every 100 ms. A time-out of 250 ms waits 100,
    // 100 and then about 50.
    constexpr std::chrono::milliseconds Slice(100);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!stopping()) {
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::milliseconds::zero())
            return false;
        // True also when the peer has closed; the next read then returns 0.
        if (WaitFor(POLLIN,
                    std::min<std::chrono::microseconds>(
                        Slice, std::chrono::duration_cast<std::chrono::microseconds>(left))))
            return true;
    }
    return false;
}

// Goes through read so that buffered bytes count first. The read time-out applies to each wait,
// not to the whole skip.
bool TConnectionStream::Skip(std::uint64_t bytes)
{
    char scratch[BufferSize];
    while (bytes > 0) {
        const ssize_t got =
            read(scratch, static_cast<size_t>(std::min<std::uint64_t>(bytes, sizeof scratch)));
        if (got <= 0)
            return false;
        bytes -= static_cast<std::uint64_t>(got);
    }
    return true;
}

// Discards input until the peer closes, an error occurs or the time is up; the limit is for the
// whole call, so a peer that keeps sending cannot prolong it. Closing a TCP socket with unread
// input can reset the connection and lose data still on its way to the peer.
void TConnectionStream::Drain(std::chrono::milliseconds timeout)
{
    FStart = FEnd = 0;
    char scratch[BufferSize];
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::milliseconds::zero() ||
            !WaitFor(POLLIN, std::chrono::duration_cast<std::chrono::microseconds>(left)))
            return;
        const ssize_t got = ::recv(FSocket, scratch, sizeof scratch, 0);
        if (got == 0 || (got < 0 && errno != EINTR))
            return;
    }
}
