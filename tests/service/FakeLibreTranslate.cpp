// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeLibreTranslate.h"

#include <httplib.h>

TFakeLibreTranslate::TFakeLibreTranslate() : FServer(std::make_unique<httplib::Server>())
{
    FServer->Post("/translate",
                  [this](const httplib::Request& request, httplib::Response& response) {
                      std::unique_lock guard(FLock);
                      FRequests.append(QByteArray::fromStdString(request.body));
                      FChanged.notify_all();
                      FChanged.wait(guard, [this] { return !FHeld; });
                      response.status = FStatus;
                      response.set_content(FBody.toStdString(), "application/json");
                  });
    FPort = FServer->bind_to_any_port("127.0.0.1");
    FThread = std::thread([this] { FServer->listen_after_bind(); });
    // stop() does nothing before the server runs, so the destructor could not end it.
    for (int i = 0; i < 500 && !FServer->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

TFakeLibreTranslate::~TFakeLibreTranslate()
{
    Release();
    FServer->stop();
    FThread.join();
}

void TFakeLibreTranslate::Script(int status, const QByteArray& body)
{
    const std::lock_guard guard(FLock);
    FStatus = status;
    FBody = body;
}

QList<QByteArray> TFakeLibreTranslate::Requests() const
{
    const std::lock_guard guard(FLock);
    return FRequests;
}

void TFakeLibreTranslate::Hold()
{
    const std::lock_guard guard(FLock);
    FHeld = true;
}

void TFakeLibreTranslate::Release()
{
    {
        const std::lock_guard guard(FLock);
        FHeld = false;
    }
    FChanged.notify_all();
}

bool TFakeLibreTranslate::WaitForRequests(int count, int milliseconds) const
{
    std::unique_lock guard(FLock);
    return FChanged.wait_for(guard, std::chrono::milliseconds(milliseconds),
                             [this, count] { return FRequests.size() >= count; });
}
