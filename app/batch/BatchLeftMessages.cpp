// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchLeftMessages.h"

#include "po/TranslationChecks.h"

#include <QCoreApplication>

namespace {

// Why item entry index was left untranslated, or empty when nothing refused it or gave it up
// (translated, or not reached before a stop).
QString Why(const TWorkList& list, int index)
{
    const TItemOrigin origin = list.Origin(index);
    // An entry that was filled from any source has nothing to report, whatever its other marks
    // say.
    if (origin.Source != TItemSource::None)
        return {};
    // May be null, so each use below tests it.
    const TItemNote* note = list.Note(index);
    // Giving up is looked at before a refusal: an entry that carries both marks is reported as
    // given up.
    if (origin.Left == TItemLeft::GivenUp)
        return QCoreApplication::translate("BatchLeftMessages",
                                           "given up after %1 failed attempts: %2")
            .arg(note ? note->Attempts : 0)
            .arg(note ? note->Text : QString());
    if (origin.Refused == TCheckFailure::None)
        return {};
    // The note's text adds the detail in brackets; without a note, or with an empty one, the
    // check's own sentence stands alone.
    if (note && !note->Text.isEmpty())
        return QCoreApplication::translate("BatchLeftMessages", "translation refused: %1 (%2)")
            .arg(CheckFailureText(origin.Refused), note->Text);
    return QCoreApplication::translate("BatchLeftMessages", "translation refused: %1")
        .arg(CheckFailureText(origin.Refused));
}

} // namespace

QStringList LeftMessageLines(const TWorkList& list, const QString& fileName, int limit)
{
    QStringList lines;
    int more = 0;
    for (int index = 0; index < list.Count(); ++index) {
        if (!list.Item(index))
            continue;
        const QString why = Why(list, index);
        if (why.isEmpty())
            continue;
        // Tested only after a reason was found, so that more counts just the messages that would
        // have had a line. With a limit of 10 and 13 such messages, ten lines are followed by "3
        // more messages left untranslated".
        if (lines.size() >= limit) {
            ++more;
            continue;
        }
        // The source map counts lines from 0 and editors count from 1: a stored 41 is printed as
        // 42.
        lines.append(QStringLiteral("%1:%2: %3")
                         .arg(fileName)
                         .arg(list.SourceMap().Source(index) + 1)
                         .arg(why));
    }
    if (more > 0)
        lines.append(
            QCoreApplication::translate("BatchLeftMessages", "%1 more messages left untranslated")
                .arg(more));
    return lines;
}
