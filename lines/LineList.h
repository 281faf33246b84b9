// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

class TUtf8Lines;

// The line break written between lines when a whole text is produced.
enum class LineBreakStyle
{
    CRLF,
    LF,
    CR,
    LineSeparator // U+2028
};

// Where lines are written one after another: a line list, or a front end's own store of a text.
class TLineSink
{
public:
    virtual ~TLineSink() = default;
    // Removes every line written so far.
    virtual void Clear() = 0;
    // A hint before a run of Add calls: about units UTF-16 code units in count lines.
    virtual void Expect(qsizetype units, qsizetype count)
    {
        Q_UNUSED(units);
        Q_UNUSED(count);
    }
    // Appends one line, stored unchanged.
    virtual void Add(QStringView line) = 0;
    // Appends one line given as UTF-8 (bytes that are not UTF-8 standing for themselves, as the
    // document reader keeps them).
    virtual void AddUtf8(QByteArrayView line);
    // Appends lines first..last of lines, each as AddUtf8 would.
    virtual void AddUtf8Lines(const TUtf8Lines& lines, int first, int last);
};

// The lines of a source or destination text: an ordered list of UTF-16 lines plus the line-break
// style found when a whole text was last assigned. Lines made by splitting hold no CR, LF or
// U+2028; a line added on its own is stored unchanged.
//
// The lines are kept back to back in one string with the end of each line beside it, so a
// catalogue of a million lines is two allocations rather than a million. A view given by Get
// stays valid until the list is next changed.
class TLineList final : public TLineSink
{
public:
    int Count() const { return static_cast<int>(FEnds.size()); }
    QStringView Get(int index) const
    {
        return QStringView(FText).sliced(Start(index), FEnds[index] - Start(index));
    }
    void Add(QStringView line) override
    {
        FText.append(line);
        FEnds.push_back(FText.size());
    }
    void AddUtf8(QByteArrayView line) override;
    void AddUtf8Lines(const TUtf8Lines& lines, int first, int last) override;
    void Clear() override;
    void Expect(qsizetype units, qsizetype count) override;
    void Reserve(int count) { FEnds.reserve(count); }
    // The code units of all lines together, breaks not counted.
    qsizetype TextSize() const { return FText.size(); }

    LineBreakStyle Style() const { return FStyle; }

    // Replaces all lines by the lines of text and sets the style from the breaks seen. A text
    // handed over with std::move is split in place, without a copy. A U+2028 or a lone CR
    // inside a message's quoted string stays in its line (see EndsInsideQuotedString).
    void SetText(QString text);
    // The same, keeping the given style: for a text whose breaks are those it was edited with
    // rather than the file's.
    void SetText(QString text, LineBreakStyle style);
    // The lines joined with the style's break, none after the last line.
    QString GetFileText() const;
    // The lines joined with CR LF whatever the style, none after the last line.
    QString GetText() const;
    // True for no line or a single empty line: exactly when GetText() is empty.
    bool IsEmpty() const { return FEnds.empty() || (FEnds.size() == 1 && FEnds[0] == 0); }

    static QString BreakOf(LineBreakStyle style);

private:
    qsizetype Start(int index) const { return index == 0 ? 0 : FEnds[index - 1]; }
    QString Join(QStringView separator) const;

    QString FText;
    std::vector<qsizetype> FEnds;
    LineBreakStyle FStyle = LineBreakStyle::CRLF;
};
