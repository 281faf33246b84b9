// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <httplib.h>
#include <vector>

// One client connection as the HTTP library reads and writes it, for the whole connection
// rather than for one request: bytes read past the end of a request (the next pipelined
// request) stay for the next one instead of being dropped with the stream. Each read and each
// write waits at most its time-out.
class TConnectionStream : public httplib::Stream
{
public:
    TConnectionStream(int socket, std::chrono::microseconds readTimeout,
                      std::chrono::microseconds writeTimeout);

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* data, size_t size) override;
    ssize_t write(const char* data, size_t size) override;
    void get_remote_ip_and_port(std::string& address, int& port) const override;
    void get_local_ip_and_port(std::string& address, int& port) const override;
    int socket() const override { return FSocket; }

    // Waits at most timeout for the first byte of a next request (or the client's close),
    // looking every 100 ms whether stopping() says to give up.
    bool WaitForRequest(std::chrono::milliseconds timeout, const std::function<bool()>& stopping);
    // Reads and drops bytes bytes; false when the connection ends or stalls first.
    bool Skip(std::uint64_t bytes);
    // Reads and drops what the client still sends until it closes or for at most timeout, so
    // that closing with unread input does not reset the connection before the client has read
    // its answer.
    void Drain(std::chrono::milliseconds timeout);

private:
    bool WaitFor(short events, std::chrono::microseconds timeout) const;

    int FSocket;
    std::chrono::microseconds FReadTimeout;
    std::chrono::microseconds FWriteTimeout;
    std::vector<char> FBuffer;
    size_t FStart = 0; // unread bytes are FBuffer[FStart, FEnd)
    size_t FEnd = 0;
};
