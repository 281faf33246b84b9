// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

// Bounds the time a client connection may take to send a request's headers, which the HTTP
// library's own read time-out does not (it bounds each read, so a byte every two seconds holds
// a worker for ever), and, when the service stops, ends at once every connection that is not
// in a request, so that an idle keep-alive client does not hold the stop back; a request under
// way is left to be answered within the stop time. A thread looks at the service's sockets a
// few times a second; a connection counts from its accept, or from its last answer, until its
// next request's headers are in. An overdue one is shut down (not closed: the library still
// owns the descriptor), which ends its worker's read.
class TConnectionWatch
{
public:
    TConnectionWatch(int port, std::chrono::milliseconds headerTimeout,
                     std::chrono::milliseconds stopTime);
    ~TConnectionWatch();
    TConnectionWatch(const TConnectionWatch&) = delete;
    TConnectionWatch& operator=(const TConnectionWatch&) = delete;

    // Called with the client's address and port when a request's headers are in, and when its
    // answer has been written.
    void RequestStarted(const std::string& address, int port);
    void RequestEnded(const std::string& address, int port);
    // From now on every connection is shut down once it is not in a request (at once for
    // those that are not now), and every one when stopTime has passed.
    void StopAll();

private:
    struct TState
    {
        bool InRequest = false;
        std::chrono::steady_clock::time_point Since;
        bool Seen = false;
    };
    void Watch();
    void Look();

    const int FPort;
    const std::chrono::milliseconds FHeaderTimeout;
    const std::chrono::milliseconds FStopTime;
    std::mutex FLock;
    std::condition_variable FWake;
    std::map<std::string, TState> FConnections; // by "address port" of the client
    bool FStopping = false;
    std::chrono::steady_clock::time_point FStopSince;
    bool FEnding = false;
    std::thread FThread;
};
