// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "po/TranslationChecks.h"
#include "translation/ExchangeError.h"

#include <compare>
#include <QList>
#include <QMap>
#include <QString>
#include <utility>

// Why an attempt failed or an item was left untranslated, as the counts key it: an exchange's
// fault (its kind, and the status of an HttpStatus), a failed check, or a plural entry left whole.
struct TRunReason
{
    enum class TSource
    {
        Exchange,
        Check,
        IncompletePlural,
        // Filling from the memory alone, which does not hold the message.
        NotInMemory,
    };
    TSource Source = TSource::Exchange;
    int Kind = 0;
    int Status = 0;

    static TRunReason Of(const TExchangeFault& fault);
    static TRunReason Of(TCheckFailure failure);
    static TRunReason IncompletePluralEntry();
    static TRunReason NotInMemory();
    // "HTTP status 503", "placeholders lost", "incomplete plural entry"...
    QString Text() const;

    // clang-tidy before version 18 takes the 0 that the defaulted comparison's result is compared
    // with for a null pointer (LLVM issue 53961); nothing here is a pointer.
    // NOLINTNEXTLINE(modernize-use-nullptr)
    auto operator<=>(const TRunReason&) const = default;
};

// What one run did with its items, for the summary a front end shows at its end.
struct TRunOutcome
{
    // Items in the work list, items whose translation was accepted (from the memory or the
    // engine, pseudo-localisation left out), and whether the run ended before its last entry.
    int Items = 0;
    int Translated = 0;
    // Of those translated: filled from the translation memory with the same message, and with a
    // similar one.
    int FromMemoryExact = 0;
    int FromMemoryNear = 0;
    // Items the page pseudo-localised: written marked fuzzy, counted apart from translations.
    int PseudoLocalised = 0;
    // The engine that translated the rest, as its page names it ("Apertium (en→es)"); empty
    // when the page does not say.
    QString Engine;
    bool Interrupted = false;
    // Why items were left untranslated (given up at the attempt limit, refused by the checks,
    // plural entries left whole), with how many each.
    QMap<TRunReason, int> LeftUntranslated;
    // Failed attempts by their reason, retried or not.
    QMap<TRunReason, int> FailedAttempts;
    // Items given up at the attempt limit, by the reason of their last failure (also counted in
    // LeftUntranslated).
    QMap<TRunReason, int> GivenUp;

    int LeftCount() const;
    int GivenUpCount() const;
    // The reasons, most frequent first.
    static QList<std::pair<TRunReason, int>> Sorted(const QMap<TRunReason, int>& counts);
};

// "575 translated, 3 left untranslated: placeholders lost"; several reasons are counted
// ("…: placeholders lost (2), time-out (1)"); a stopped run says so first ("Stopped: 12
// translated, …"); a run without items "No message needs a translation". Where the memory
// filled some, it says where they came from: "595 translated: 212 from memory (180 exact, 32
// near), 383 by Apertium (en→es)"; pseudo-localised items are said apart ("598
// pseudo-localised").
QString RunSummaryText(const TRunOutcome& outcome);

// "placeholders lost (2), time-out (1)": the reasons, most frequent first, each with its count.
QString CountedReasons(const QMap<TRunReason, int>& counts);

// "127.0.0.1:8799: connection refused; next attempt in 5 s"
QString NextAttemptText(const QString& serviceHost, const TExchangeFault& fault, int pauseMs);
