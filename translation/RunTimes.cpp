// SPDX-License-Identifier: GPL-3.0-or-later
#include "translation/RunTimes.h"

#include <limits>
#include <QCoreApplication>

void TItemTimes::AddPass(qint64 elapsedMilliseconds)
{
    // One entry per pass stays a 32-bit count; a pass of more than 24 days is clamped rather
    // than wrapped into a negative duration.
    constexpr qint64 Longest = std::numeric_limits<qint32>::max() - 1;
    const qint64 elapsed = qBound<qint64>(0, elapsedMilliseconds, Longest);
    FTimes.push_back(static_cast<qint32>(elapsed + 1));
    FSum += elapsed + 1;
}

qint64 TItemTimes::AverageItemTime() const
{
    if (FTimes.empty())
        return 0;
    return FSum / static_cast<qint64>(FTimes.size());
}

TTimeOfDay MSecsToTime(quint64 milliseconds)
{
    TTimeOfDay time;
    time.Hours = milliseconds / 3600000;
    time.Minutes = static_cast<int>(milliseconds % 3600000 / 60000);
    time.Seconds = static_cast<int>(milliseconds % 60000 / 1000);
    time.MSecs = static_cast<int>(milliseconds % 1000);
    return time;
}

QString FormatTime(const TTimeOfDay& time)
{
    return QStringLiteral("%1:%2:%3")
        .arg(time.Hours, 2, 10, QLatin1Char('0'))
        .arg(time.Minutes, 2, 10, QLatin1Char('0'))
        .arg(time.Seconds, 2, 10, QLatin1Char('0'));
}

QString EstimateText(qint64 remainingEntries, qint64 averageItemTime)
{
    // Entry counts and pass times are far below 2^31 each, so their product fits 64 bits.
    const quint64 estimate =
        static_cast<quint64>(qMax<qint64>(0, remainingEntries) * qMax<qint64>(0, averageItemTime));
    return QCoreApplication::translate("RunTimes", "Estimated time: %1")
        .arg(FormatTime(MSecsToTime(estimate)));
}
