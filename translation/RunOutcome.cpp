// SPDX-License-Identifier: GPL-3.0-or-later
#include "translation/RunOutcome.h"

#include "po/KeptTranslations.h"

#include <algorithm>
#include <QCoreApplication>

// Turns a run's counts into the wording a front end shows. Failures and refusals become small
// comparable keys, so the maps count by kind and status, and the words are looked up only when
// text is wanted. The summary derives its parts from the item totals and takes its reasons through
// the sorted, counted list. The notice of the next attempt words its fault directly and rounds its
// pause up.
TRunReason TRunReason::Of(const TExchangeFault& fault)
{
    // Only an HTTP status tells two failures of one kind apart.
    return {TSource::Exchange, int(fault.Kind),
            fault.Kind == TExchangeFailure::HttpStatus ? fault.Status : 0};
}

TRunReason TRunReason::Of(TCheckFailure failure)
{
    return {TSource::Check, int(failure), 0};
}

// Kind and Status stay 0, so all such entries share one key and add up under it.
TRunReason TRunReason::IncompletePluralEntry()
{
    return {TSource::IncompletePlural, 0, 0};
}

TRunReason TRunReason::NotInMemory()
{
    return {TSource::NotInMemory, 0, 0};
}

// Kind is read back as the enum that Source implies; the same number means different things under
// Exchange and Check.
QString TRunReason::Text() const
{
    switch (Source) {
    case TSource::Exchange:
        return ExchangeFailureText(TExchangeFailure(Kind), Status);
    case TSource::Check:
        return CheckFailureText(TCheckFailure(Kind));
    case TSource::NotInMemory:
        return QCoreApplication::translate("RunOutcome", "not in the translation memory");
    case TSource::IncompletePlural:
        break;
    }
    // Reached by the IncompletePlural case, and it gives a Source outside the enumerators a text
    // too.
    return IncompletePluralEntryText();
}

int TRunOutcome::LeftCount() const
{
    int left = 0;
    for (const int count : LeftUntranslated)
        left += count;
    return left;
}

int TRunOutcome::GivenUpCount() const
{
    int givenUp = 0;
    for (const int count : GivenUp)
        givenUp += count;
    return givenUp;
}

QList<std::pair<TRunReason, int>> TRunOutcome::Sorted(const QMap<TRunReason, int>& counts)
{
    QList<std::pair<TRunReason, int>> sorted;
    for (auto count = counts.cbegin(); count != counts.cend(); ++count)
        sorted.append({count.key(), count.value()});
    // Equal counts keep the order of their texts, as the counts did when they were keyed by them.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        // Text() is the translated wording, so the order of equal counts can differ between
        // interface languages.
        return a.second != b.second ? a.second > b.second : a.first.Text() < b.first.Text();
    });
    return sorted;
}

QString CountedReasons(const QMap<TRunReason, int>& counts)
{
    QStringList parts;
    // The loop keeps the temporary list alive, so the references bound here stay valid.
    for (const auto& [reason, count] : TRunOutcome::Sorted(counts))
        parts << QStringLiteral("%1 (%2)").arg(reason.Text()).arg(count);
    return parts.join(QStringLiteral(", "));
}

QString RunSummaryText(const TRunOutcome& outcome)
{
    // Returns before the "Stopped" prefix, so an empty run reads the same even when interrupted.
    if (outcome.Items == 0)
        return QCoreApplication::translate("RunOutcome", "No message needs a translation");
    QString summary =
        QCoreApplication::translate("RunOutcome", "%1 translated").arg(outcome.Translated);
    if (const int memory = outcome.FromMemoryExact + outcome.FromMemoryNear; memory > 0) {
        summary += QCoreApplication::translate("RunOutcome", ": %1 from memory (%2 exact, %3 near)")
                       .arg(memory)
                       .arg(outcome.FromMemoryExact)
                       .arg(outcome.FromMemoryNear);
        // Translated includes the memory's share: 10 translated with 3 exact and 1 near leaves 6
        // for the engine.
        if (const int engine = outcome.Translated - memory; engine > 0)
            summary +=
                QCoreApplication::translate("RunOutcome", ", %1 by %2")
                    .arg(engine)
                    .arg(outcome.Engine.isEmpty()
                             ? QCoreApplication::translate("RunOutcome", "machine translation")
                             : outcome.Engine);
    }
    if (outcome.PseudoLocalised > 0) {
        const QString pseudo = QCoreApplication::translate("RunOutcome", "%1 pseudo-localised")
                                   .arg(outcome.PseudoLocalised);
        // With nothing translated, the pseudo-localised part replaces "0 translated" instead of
        // following it.
        summary = outcome.Translated > 0 ? summary + QStringLiteral(", ") + pseudo : pseudo;
    }
    // Taken from the totals because items a stopped run never reached have no reason. With 4 left
    // and one reason counted once, LeftCount() is 1, so the reason is shown with its count.
    if (const int left = outcome.Items - outcome.Translated - outcome.PseudoLocalised; left > 0) {
        summary += QCoreApplication::translate("RunOutcome", ", %1 left untranslated").arg(left);
        // One reason is plain; several are counted, so that the numbers add up.
        if (outcome.LeftUntranslated.size() == 1 && outcome.LeftCount() == left)
            summary += QStringLiteral(": %1").arg(outcome.LeftUntranslated.firstKey().Text());
        else if (!outcome.LeftUntranslated.isEmpty())
            summary += QStringLiteral(": %1").arg(CountedReasons(outcome.LeftUntranslated));
    }
    if (outcome.Interrupted)
        summary = QCoreApplication::translate("RunOutcome", "Stopped: %1").arg(summary);
    return summary;
}

namespace {

QString PauseText(int milliseconds)
{
    // Rounded up to whole minutes: 125000 ms gives 3 min, while 119999 ms still shows as 120 s.
    if (milliseconds >= 120000)
        return QCoreApplication::translate("RunOutcome", "%1 min")
            .arg((milliseconds + 59999) / 60000);
    if (milliseconds >= 10000)
        return QCoreApplication::translate("RunOutcome", "%1 s").arg((milliseconds + 999) / 1000);
    // Tenths below ten seconds, without a trailing ".0": whole tenths, rounded up, so that a pause
    // never shows shorter than it is.
    const int tenths = (milliseconds + 99) / 100;
    // The 'g' format drops trailing zeros: 2500 ms gives 2.5 s, and 9950 ms gives 10 s.
    return QCoreApplication::translate("RunOutcome", "%1 s")
        .arg(QString::number(tenths / 10.0, 'g', 3));
}

} // namespace

QString NextAttemptText(const QString& serviceHost, const TExchangeFault& fault, int pauseMs)
{
    // One arg() call fills all three places together, so a percent sign in the host is not taken
    // for a placeholder.
    return QCoreApplication::translate("RunOutcome", "%1: %2; next attempt in %3")
        .arg(serviceHost, ExchangeFailureText(fault.Kind, fault.Status), PauseText(pauseMs));
}
