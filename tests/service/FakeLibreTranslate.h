#pragma once

#include <memory>
#include <mutex>
#include <QByteArray>
#include <QList>
#include <thread>

namespace httplib {
class Server;
}

// A small LibreTranslate stand-in on 127.0.0.1 (ephemeral port): every POST /translate is
// recorded and answered with the scripted status and JSON body. Runs on its own thread and
// stops in the destructor.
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

private:
    std::unique_ptr<httplib::Server> FServer;
    std::thread FThread;
    mutable std::mutex FLock;
    int FStatus = 200;
    QByteArray FBody;
    QList<QByteArray> FRequests;
    int FPort = 0;
};
