// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <vector>

class TLineList;

// Lines kept as UTF-8 in one buffer, each line followed by one LF byte except the last, with
// the end of each line beside it: a copy of a text that is mostly ASCII in about half the room
// of UTF-16, and for a text split with SetText the text itself, split without a copy. Bytes of a
// file that were not UTF-8 (held as U+DC80..U+DCFF in UTF-16) are kept as those bytes, so a line
// reads back as it went in.
class TUtf8Lines
{
public:
    int Count() const { return static_cast<int>(FEnds.size()); }
    QByteArrayView Bytes(int index) const
    {
        const qsizetype start = Start(index);
        return QByteArrayView(FText).sliced(start, FEnds[index] - start);
    }
    // Lines first..last (inclusive) with the LF bytes between them, as an edited text joins them.
    QByteArrayView Joined(int first, int last) const
    {
        const qsizetype start = Start(first);
        return QByteArrayView(FText).sliced(start, FEnds[last] - start);
    }
    QString Get(int index) const;
    // The bytes of all lines together, with the LF bytes between them.
    qsizetype TextSize() const { return FText.size(); }

    void Add(QStringView line);
    // Adds a line given as the bytes this list keeps (another list's line, or new UTF-8).
    void AddUtf8(QByteArrayView line);
    void Reserve(qsizetype bytes, int count);
    void Clear();
    // Replaces all lines by the lines of the UTF-8 text, split as TLineList::SetText splits: at
    // a U+2028, a CR, an LF or any run of them in that order, which counts as one break; a break
    // at the very end leaves an empty last line, and an empty text has no lines. A text that
    // breaks only with LF is kept as it is.
    void SetText(QByteArray text);

private:
    qsizetype Start(int index) const { return index == 0 ? 0 : FEnds[index - 1] + 1; }

    QByteArray FText;
    std::vector<qsizetype> FEnds;
};

// The lines of a line list, each as it is (a line that holds a break keeps it).
TUtf8Lines ToUtf8Lines(const TLineList& lines);
