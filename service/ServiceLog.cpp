// SPDX-License-Identifier: GPL-3.0-or-later
#include "service/ServiceLog.h"

#include <cstdio>
#include <mutex>
#include <QDateTime>

// Builds the stamped line before locking, then writes and flushes it under one mutex shared by
// callers, so a line reaches stderr whole.
void LogLine(const QString& line)
{
    static std::mutex lock;
    const QByteArray text =
        QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toUtf8() + ' ' + line.toUtf8() + '\n';
    const std::lock_guard guard(lock);
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stderr);
    std::fflush(stderr);
}
