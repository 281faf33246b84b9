// SPDX-License-Identifier: GPL-3.0-or-later
#include "po/DestinationAssembly.h"

#include "text/Escapes.h"
#include "text/FindUnits.h"

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {
// Length of the PO escape sequence starting with the backslash at index, 0 when none starts
// there. The message went out with its escapes as written, so those that come back are kept.
qsizetype EscapeLength(QStringView text, qsizetype index)
{
    if (index + 1 >= text.size())
        return 0;
    const char16_t next = text[index + 1].unicode();
    if (EscapeValue(next) >= 0)
        return 2;
    if (IsOctalDigit(next))
        return 2;
    if (next == u'x' && index + 2 < text.size() && HexDigitValue(text[index + 2].unicode()) >= 0)
        return 3;
    return 0;
}

// A control character as a PO string writes it: its letter escape where C has one, else three
// octal digits.
void AppendControl(QString& out, QChar c)
{
    if (const char letter = EscapeLetter(c.unicode())) {
        out += u'\\';
        out += QLatin1Char(letter);
    } else {
        out += u'\\' + QString::number(c.unicode(), 8).rightJustified(3, u'0');
    }
}

// Index of the first character at or after from that is not copied as it is, or the size of
// text.
qsizetype NextEscape(QStringView text, qsizetype from)
{
    return FindFirstOf(text, from, "\\\""_L1, true);
}

void AppendPoQuoted(QString& out, QStringView translation)
{
    out.reserve(out.size() + translation.size() + 8);
    qsizetype plain = 0; // start of the run of characters copied as they are
    for (qsizetype i = 0; (i = NextEscape(translation, i)) < translation.size(); ++i) {
        const QChar c = translation[i];
        out += translation.sliced(plain, i - plain);
        if (c == u'\\') {
            const qsizetype length = EscapeLength(translation, i);
            if (length == 0) {
                out += u"\\\\";
            } else {
                out += translation.sliced(i, length);
                i += length - 1;
            }
        } else if (c == u'"') {
            out += u"\\\"";
        } else {
            AppendControl(out, c);
        }
        plain = i + 1;
    }
    out += translation.sliced(plain);
}
} // namespace

QString PoEscaped(QStringView text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (c == u'\\')
            out += u"\\\\";
        else if (c == u'"')
            out += u"\\\"";
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            AppendControl(out, c);
        else
            out += c;
    }
    return out;
}

QString PoQuote(const QString& translation)
{
    QString out;
    AppendPoQuoted(out, translation);
    return out;
}

namespace {

// The flag line with "fuzzy" at its front, as GNU tools write it, or an empty array when it
// has the flag already.
QByteArray WithFuzzyFlag(QByteArrayView line)
{
    const QByteArrayView flags = line.sliced(2).trimmed();
    for (qsizetype from = 0; from <= flags.size();) {
        qsizetype end = flags.indexOf(',', from);
        if (end < 0)
            end = flags.size();
        if (flags.sliced(from, end - from).trimmed() == "fuzzy")
            return QByteArray();
        from = end + 1;
    }
    QByteArray marked = "#, fuzzy";
    if (!flags.isEmpty())
        marked += ", " + flags.toByteArray();
    return marked;
}

// The lines that take the fuzzy flag: an entry's "#," line, or the line before which a new one
// goes, each once and in order; and the "#|" lines of a near match, with the line they go before.
struct TFuzzyMarks
{
    std::vector<int> FlagLines;
    std::vector<int> AddBefore;
    std::vector<std::pair<int, QByteArrayView>> Previous;

    explicit TFuzzyMarks(TWorkList& workList)
    {
        for (int i = 0; i < workList.Count(); ++i) {
            // An item without a translation stays as the source has it, flags too.
            TTranslatableItem* item = workList.Item(i);
            if (!item || !workList.Fuzzy(i) || item->GetTranslatedText().isEmpty())
                continue;
            const TItemPlace place = FlagPlace(workList.Source(), i);
            std::vector<int>& lines = place.HasFlagLine ? FlagLines : AddBefore;
            if (lines.empty() || lines.back() != place.FlagLine)
                lines.push_back(place.FlagLine);
            // The previous msgid goes right below the flag line, as msgmerge --previous writes
            // it; an entry that has "#|" lines of its own keeps them alone.
            const QByteArrayView previous = workList.PreviousLines(i);
            const int before = place.HasFlagLine ? place.FlagLine + 1 : place.FlagLine;
            if (!previous.isEmpty() && before < workList.Count() &&
                !workList.SourceLine(before).startsWith("#|") &&
                (Previous.empty() || Previous.back().first != before))
                Previous.emplace_back(before, previous);
        }
        // The forms of one entry share their place, and the places follow the entries' order.
        for (std::vector<int>* lines : {&FlagLines, &AddBefore}) {
            std::sort(lines->begin(), lines->end());
            lines->erase(std::unique(lines->begin(), lines->end()), lines->end());
        }
        std::sort(Previous.begin(), Previous.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        Previous.erase(std::unique(Previous.begin(), Previous.end(),
                                   [](const auto& a, const auto& b) { return a.first == b.first; }),
                       Previous.end());
    }
    bool Empty() const { return FlagLines.empty() && AddBefore.empty() && Previous.empty(); }
    static bool Has(const std::vector<int>& lines, int line)
    {
        return std::binary_search(lines.begin(), lines.end(), line);
    }
    // The "#|" lines that go before line, or an empty view.
    QByteArrayView PreviousBefore(int line) const
    {
        const auto found =
            std::lower_bound(Previous.begin(), Previous.end(), line,
                             [](const auto& previous, int at) { return previous.first < at; });
        return found != Previous.end() && found->first == line ? found->second : QByteArrayView();
    }
    // The lines added before source lines, in order, once for each line added.
    std::vector<int> Added() const
    {
        std::vector<int> added = AddBefore;
        for (const auto& [line, lines] : Previous)
            added.insert(added.end(), std::size_t(lines.count('\n') + 1), line);
        std::sort(added.begin(), added.end());
        return added;
    }
    // The first marked line after index, or INT_MAX.
    int NextAfter(int index) const
    {
        int next = std::numeric_limits<int>::max();
        for (const std::vector<int>* lines : {&FlagLines, &AddBefore}) {
            const auto found = std::upper_bound(lines->begin(), lines->end(), index);
            if (found != lines->end())
                next = std::min(next, *found);
        }
        const auto found =
            std::upper_bound(Previous.begin(), Previous.end(), index,
                             [](int at, const auto& previous) { return at < previous.first; });
        if (found != Previous.end())
            next = std::min(next, found->first);
        return next;
    }
};

} // namespace

bool AssembleDestination(TWorkList& workList, TLineSink& destination, TLineMap* lineMap)
{
    const TFuzzyMarks marks(workList);
    const std::vector<int> added = marks.Added();
    if (lineMap) {
        lineMap->Clear();
        for (const int line : added)
            lineMap->AddBefore(line);
    }
    // The entries in order, as what they write: an item, a line that was changed (emptied), or
    // a run of lines that pass through unchanged, which goes in as it stands in the source.
    // A run of unchanged lines ends before a line that takes the fuzzy flag.
    const auto walk = [&workList, &marks](auto onItem, auto onLine, auto onRun) {
        for (int i = 0; i < workList.Count();) {
            if (!marks.Empty()) {
                if (TFuzzyMarks::Has(marks.AddBefore, i))
                    onLine(QByteArrayView("#, fuzzy"));
                if (const QByteArrayView previous = marks.PreviousBefore(i); !previous.isEmpty())
                    for (qsizetype from = 0; from <= previous.size();) {
                        qsizetype end = previous.indexOf('\n', from);
                        if (end < 0)
                            end = previous.size();
                        onLine(previous.sliced(from, end - from));
                        from = end + 1;
                    }
                if (TFuzzyMarks::Has(marks.FlagLines, i) && !workList.Item(i) &&
                    workList.LineUtf8(i) == workList.SourceLine(i)) {
                    const QByteArray marked = WithFuzzyFlag(workList.SourceLine(i));
                    onLine(marked.isEmpty() ? workList.SourceLine(i) : QByteArrayView(marked));
                    ++i;
                    continue;
                }
            }
            if (TTranslatableItem* item = workList.Item(i)) {
                if (!item->GetTranslatedText().isEmpty()) {
                    onItem(*item, workList.Place(i).Form);
                    ++i;
                    continue;
                }
                // No translation came (a stop, a failure, a check): the msgstr goes in as the
                // source has it, with the continuation lines the list emptied for a new one.
                int last = i;
                while (last + 1 < workList.Count() && workList.IsEmptied(last + 1))
                    ++last;
                onRun(i, last);
                i = last + 1;
                continue;
            }
            int last = workList.LastUnchangedLine(i);
            if (!marks.Empty())
                last = std::min(last, marks.NextAfter(i) - 1);
            if (last < i) {
                onLine(workList.LineUtf8(i));
                ++i;
            } else {
                onRun(i, last);
                i = last + 1;
            }
        }
    };

    destination.Clear();
    // About the size of the result, with each message's length standing in for its translation,
    // and a little more: growing a large destination text costs more than a little room to
    // spare, and room reserved beyond that is memory the destination holds for nothing.
    qsizetype expected = 0;
    walk(
        [&](const TTranslatableItem& item, int) { expected += item.GetSourceText().size() + 14; },
        [&](QByteArrayView line) { expected += line.size() + 1; },
        [&](int first, int last) { expected += workList.Source().Joined(first, last).size() + 1; });
    destination.Expect(expected + expected / 32, workList.Count() + int(added.size()));

    QString line; // one buffer for every msgstr line
    walk(
        [&](TTranslatableItem& item, int form) {
            line.truncate(0);
            if (form < 0)
                line += u"msgstr \"";
            else
                line += u"msgstr["_s + QString::number(form) + u"] \""_s;
            AppendPoQuoted(line, item.GetTranslatedText());
            line += u'"';
            destination.Add(line);
        },
        [&](QByteArrayView changed) { destination.AddUtf8(changed); },
        [&](int first, int last) { destination.AddUtf8Lines(workList.Source(), first, last); });

    // The map above is of the list's lines; the source the list was shaped from may have had
    // other header lines and other numbers of plural forms.
    if (lineMap)
        *lineMap = workList.SourceMap().Then(*lineMap);

    // Empty exactly when no line or one empty line was written.
    const int count = workList.Count() + int(added.size());
    return count > 1 ||
           (count == 1 && !(workList.Item(0) == nullptr && workList.LineUtf8(0).isEmpty()));
}
