#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <utility>

// What one run did with its items, for the summary a front end shows at its end.
struct TRunOutcome
{
    // Items in the work list, items whose translation was accepted, and whether the run ended
    // before its last entry.
    int Items = 0;
    int Translated = 0;
    bool Interrupted = false;
    // Why items were left untranslated: given up at the attempt limit (the text of their last
    // failure) or refused by the checks (the text of the check), with how many each.
    QMap<QString, int> LeftUntranslated;
    // Failed attempts by the text of their failure, retried or not.
    QMap<QString, int> FailedAttempts;

    int LeftCount() const;
    // The reasons, most frequent first.
    static QList<std::pair<QString, int>> Sorted(const QMap<QString, int>& counts);
};

// "575 translated, 3 left untranslated: placeholders lost"; several reasons are counted
// ("…: placeholders lost (2), time-out (1)"); a stopped run says so first ("Stopped: 12
// translated, …"); a run without items "No message needs a translation".
QString RunSummaryText(const TRunOutcome& outcome);

// "placeholders lost (2), time-out (1)": the reasons, most frequent first, each with its count.
QString CountedReasons(const QMap<QString, int>& counts);

// "127.0.0.1:8799: connection refused; next attempt in 5 s"
QString NextAttemptText(const QString& serviceHost, const QString& failure, int pauseMs);
