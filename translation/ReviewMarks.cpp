// SPDX-License-Identifier: GPL-3.0-or-later
#include "translation/ReviewMarks.h"

#include "po/PluralEntries.h"
#include "po/PoLines.h"
#include "po/TranslationChecks.h"
#include "translation/TranslationRun.h"

#include <algorithm>
#include <QCoreApplication>

using namespace PoLines;

namespace {

// The most of a message a mark quotes: a hover text is one line.
constexpr qsizetype LongestQuote = 60;

// A message as a reader sees it, from its text as a PO string writes it: escapes resolved, line
// breaks and tabs as spaces, cut short with an ellipsis past LongestQuote characters.
QString DisplayedMessage(QStringView written)
{
    QString text = QString::fromUtf8(PoUnescaped(written));
    for (QChar& c : text)
        if (c.unicode() < 32)
            c = u' ';
    if (text.size() > LongestQuote) {
        qsizetype cut = LongestQuote - 1;
        if (text[cut - 1].isHighSurrogate())
            --cut;
        text.truncate(cut);
        text += u'…';
    }
    return text;
}

// The msgid of the "#|" lines among count lines (line(k) gives each), as msgmerge --previous
// writes them: `#| msgid "..."`, wrapped over `#| "..."` lines; nullopt when they have none.
template <typename TLineAt> std::optional<QString> PreviousMsgid(int count, TLineAt line)
{
    constexpr QByteArrayView previousMsgid = "#| msgid \"";
    constexpr QByteArrayView previousContinuation = "#| \"";
    for (int k = 0; k < count; ++k) {
        const QByteArrayView first = TrimControls(line(k));
        if (!first.startsWith(previousMsgid))
            continue;
        QByteArray written = Unquote(first.sliced(previousMsgid.size() - 1)).toByteArray();
        for (int j = k + 1; j < count; ++j) {
            const QByteArrayView next = TrimControls(line(j));
            if (!next.startsWith(previousContinuation))
                break;
            written += Unquote(next.sliced(previousContinuation.size() - 1));
        }
        return QString::fromUtf8(written);
    }
    return std::nullopt;
}

std::optional<QString> PreviousMsgid(QByteArrayView lines)
{
    std::vector<QByteArrayView> split;
    for (qsizetype from = 0; from < lines.size();) {
        qsizetype end = lines.indexOf('\n', from);
        if (end < 0)
            end = lines.size();
        split.push_back(lines.sliced(from, end - from));
        from = end + 1;
    }
    return PreviousMsgid(int(split.size()), [&split](int k) { return split[std::size_t(k)]; });
}

// How much a mark asks of the reviewer, the greatest concern first: a plural entry shows the
// mark of its form of greatest concern. A plural entry taken back whole is said so only where
// none of its forms says why.
enum class TConcern
{
    Refused,
    Left,
    Incomplete,
    Pseudo,
    Engine,
    Near,
    Exact,
};

struct TEntryMark
{
    TConcern Concern = TConcern::Exact;
    TReviewMark Mark;
};

QString Untranslated(const QString& why)
{
    return QCoreApplication::translate("ReviewMarks", "left untranslated: %1").arg(why);
}

// The words of a refusal: the check and what it found ("placeholders lost: [2]", "format
// directives: <libgettextpo's words>").
QString RefusalText(TCheckFailure failure, const TItemNote* note)
{
    if (!note || note->Text.isEmpty())
        return CheckFailureText(failure);
    const QString check = failure == TCheckFailure::FormatDirectives
                              ? QCoreApplication::translate("ReviewMarks", "format directives")
                              : CheckFailureText(failure);
    return check + QStringLiteral(": ") + note->Text;
}

// The texts all marks of one kind share, made once: a catalogue has many thousands of marks.
struct TMarkTexts
{
    QString Exact = QCoreApplication::translate("ReviewMarks", "memory: same message");
    QString Pseudo = QCoreApplication::translate("ReviewMarks", "pseudo-localised");
    QString Engine;
    QString Stopped = Untranslated(
        QCoreApplication::translate("ReviewMarks", "stopped before it was translated"));
    QString NotInMemory =
        Untranslated(QCoreApplication::translate("ReviewMarks", "not in the translation memory"));
    QString Incomplete =
        Untranslated(QCoreApplication::translate("ReviewMarks", "incomplete plural entry"));
    QString Nul = Untranslated(QCoreApplication::translate("ReviewMarks", "holds a NUL character"));
    // An item left without a reason recorded, in a run that was not stopped.
    QString Left = QCoreApplication::translate("ReviewMarks", "left untranslated");
};

TEntryMark ItemMark(const TWorkList& workList, int index, const TMarkTexts& texts, bool interrupted)
{
    const TItemOrigin origin = workList.Origin(index);
    const TItemNote* note = workList.Note(index);
    switch (origin.Source) {
    case TItemSource::MemoryExact:
        return {TConcern::Exact, {0, TReviewMarkKind::MemoryExact, texts.Exact}};
    case TItemSource::MemoryNear: {
        QString text =
            QCoreApplication::translate("ReviewMarks", "near match %1%").arg(origin.Similarity);
        if (const std::optional<QString> msgid = PreviousMsgid(workList.PreviousLines(index)))
            text += QStringLiteral(" of \"%1\"").arg(DisplayedMessage(*msgid));
        return {TConcern::Near, {0, TReviewMarkKind::MemoryNear, text}};
    }
    case TItemSource::Engine:
        return {TConcern::Engine, {0, TReviewMarkKind::Engine, texts.Engine}};
    case TItemSource::Pseudo:
        return {TConcern::Pseudo, {0, TReviewMarkKind::Pseudo, texts.Pseudo}};
    case TItemSource::None:
        break;
    }
    if (origin.Refused != TCheckFailure::None)
        return {TConcern::Refused,
                {0, TReviewMarkKind::Refused, RefusalText(origin.Refused, note)}};
    const auto left = [](TConcern concern, QString text) {
        return TEntryMark{concern, {0, TReviewMarkKind::Untranslated, std::move(text)}};
    };
    switch (origin.Left) {
    case TItemLeft::GivenUp:
        return left(TConcern::Left,
                    Untranslated(QCoreApplication::translate("ReviewMarks",
                                                             "given up after %1 attempts (%2)")
                                     .arg(note ? note->Attempts : 0)
                                     .arg(note ? note->Text : QString())));
    case TItemLeft::NotInMemory:
        return left(TConcern::Left, texts.NotInMemory);
    case TItemLeft::IncompletePlural:
        return left(TConcern::Incomplete, texts.Incomplete);
    case TItemLeft::None:
        break;
    }
    return left(TConcern::Left, interrupted ? texts.Stopped : texts.Left);
}

// The entry's first msgstr line: the line itself, or for a msgstr[N] line the first of its
// entry's.
int FirstMsgstrLine(const TWorkList& workList, int line)
{
    if (PluralMsgstrForm(workList.SourceLine(line)) < 0)
        return line;
    int first = line;
    for (int j = line - 1; j >= 0; --j) {
        const QByteArrayView text = workList.SourceLine(j);
        if (PluralMsgstrForm(text) >= 0)
            first = j;
        else if (!IsContinuation(text))
            break;
    }
    return first;
}

// "2 forms where the header's rule has 3": why a plural entry was left as it is.
QString PluralCountText(const TWorkList& workList, int firstFormLine)
{
    const int forms = int(PluralEntryAt(workList.Source(), firstFormLine).FormLines.size());
    if (workList.PluralFormCount() == 0)
        return Untranslated(
            QCoreApplication::translate("ReviewMarks", "the header gives no plural rule"));
    return Untranslated((forms == 1 ? QCoreApplication::translate(
                                          "ReviewMarks", "%1 form where the header's rule has %2")
                                    : QCoreApplication::translate(
                                          "ReviewMarks", "%1 forms where the header's rule has %2"))
                            .arg(forms)
                            .arg(workList.PluralFormCount()));
}

} // namespace

TReviewMarks RunReviewMarks(const TWorkList& workList, const TLineMap& lineMap,
                            const TRunOutcome& outcome)
{
    TMarkTexts texts;
    texts.Engine =
        outcome.Engine.isEmpty()
            ? QCoreApplication::translate("ReviewMarks", "machine translation")
            : QCoreApplication::translate("ReviewMarks", "translated by %1").arg(outcome.Engine);
    // By the entry's first msgstr line in the list; the forms of a plural entry stand together.
    std::vector<TEntryMark> marks;
    const auto add = [&marks](int line, TEntryMark mark) {
        mark.Mark.Line = line;
        if (!marks.empty() && marks.back().Mark.Line == line) {
            if (mark.Concern < marks.back().Concern)
                marks.back() = std::move(mark);
            return;
        }
        marks.push_back(std::move(mark));
    };
    for (int i = 0; i < workList.Count(); ++i)
        if (workList.Item(i))
            add(FirstMsgstrLine(workList, i), ItemMark(workList, i, texts, outcome.Interrupted));
    for (const int line : workList.MessagesWithNulLeft())
        add(FirstMsgstrLine(workList, line),
            {TConcern::Left, {0, TReviewMarkKind::Untranslated, texts.Nul}});
    for (const int line : workList.PluralEntriesLeft())
        add(line,
            {TConcern::Left, {0, TReviewMarkKind::Untranslated, PluralCountText(workList, line)}});

    TReviewMarks result;
    result.reserve(marks.size());
    for (TEntryMark& mark : marks) {
        // The line map starts from the lines the list was shaped from; an entry's msgstr line
        // is one of them.
        mark.Mark.Line = lineMap.Destination(workList.SourceMap().Source(mark.Mark.Line));
        result.push_back(std::move(mark.Mark));
    }
    // The lines of a message left for a NUL, or a plural entry left whole, come after the
    // items'; an entry has one mark.
    std::stable_sort(result.begin(), result.end(),
                     [](const TReviewMark& a, const TReviewMark& b) { return a.Line < b.Line; });
    result.erase(
        std::unique(result.begin(), result.end(),
                    [](const TReviewMark& a, const TReviewMark& b) { return a.Line == b.Line; }),
        result.end());
    return result;
}

TReviewMarks RunReviewMarks(const TTranslationRun& run)
{
    if (run.Abandoned())
        return {};
    return RunReviewMarks(run.WorkList(), run.LineMap(), run.Outcome());
}

TReviewMarks FuzzyEntryMarks(const TUtf8Lines& text, const std::vector<TCatalogueEntry>& entries)
{
    TReviewMarks marks;
    for (const TCatalogueEntry& entry : entries) {
        if (!entry.Fuzzy || entry.Header)
            continue;
        // The "#|" lines stand among the comments, above the msgctxt or msgid.
        const std::optional<QString> previous = PreviousMsgid(
            entry.Msgid - entry.First, [&](int k) { return text.Bytes(entry.First + k); });
        marks.push_back({entry.Msgstr, TReviewMarkKind::Fuzzy,
                         previous
                             ? QCoreApplication::translate("ReviewMarks", "fuzzy: made from \"%1\"")
                                   .arg(DisplayedMessage(*previous))
                             : QCoreApplication::translate("ReviewMarks", "fuzzy: needs review")});
    }
    return marks;
}
