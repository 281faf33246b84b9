// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <QByteArray>
#include <QList>
#include <thread>

namespace httplib {
class Server;
}

// A small LibreTranslate stand-in on 127.0.0.1 (ephemeral port): every POST /translate is
// recorded and answered with the scripted status and JSON body, or, after Hold(), kept waiting
// until Release(). Runs on its own thread and stops in the destructor.
class TFakeLibreTranslate
{
public:
    TFakeLibreTranslate();
    ~TFakeLibreTranslate();
    TFakeLibreTranslate(const TFakeLibreTranslate&) = delete;
    TFakeLibreTranslate& operator=(const TFakeLibreTranslate&) = delete;

    void Script(int status, const QByteArray& body);
    int Port() const { return FPort; }
    QList<QByteArray> Requests() const;
    void Hold();
    void Release();
    // Waits at most milliseconds until count requests have come; false when they have not.
    bool WaitForRequests(int count, int milliseconds) const;

private:
    std::unique_ptr<httplib::Server> FServer;
    std::thread FThread;
    mutable std::mutex FLock;
    mutable std::condition_variable FChanged;
    bool FHeld = false;
    int FStatus = 200;
    QByteArray FBody;
    QList<QByteArray> FRequests;
    int FPort = 0;
};
