// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

// The durations of the translation passes, one per pass of every run since the owner was
// made. Each entry is the pass's whole milliseconds plus 1, so that even an instant pass counts.
class TItemTimes
{
public:
    // Appends the duration of one pass (elapsed whole milliseconds, not yet plus 1).
    void AddPass(qint64 elapsedMilliseconds);
    int Count() const { return static_cast<int>(FTimes.size()); }
    qint32 At(int index) const { return FTimes[index]; }
    // Integer mean (truncated) of all entries; 0 when there is none.
    qint64 AverageItemTime() const;

private:
    std::vector<qint32> FTimes;
    qint64 FSum = 0;
};

// A duration split the way a clock shows it, except that the hours are not wrapped at 24.
struct TTimeOfDay
{
    quint64 Hours = 0;
    int Minutes = 0;
    int Seconds = 0;
    int MSecs = 0;
};

TTimeOfDay MSecsToTime(quint64 milliseconds);

// "hh:nn:ss": hours in at least two digits (all of them from 100 hours on), minutes and seconds
// in two.
QString FormatTime(const TTimeOfDay& time);

// The estimate for the remaining entries at the mean pass time:
// "Estimated time: hh:nn:ss".
QString EstimateText(qint64 remainingEntries, qint64 averageItemTime);
