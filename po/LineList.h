#pragma once

#include <QString>
#include <QStringList>

// The line break written between lines when a whole text is produced.
enum class LineBreakStyle
{
    CRLF,
    LF,
    CR,
    LineSeparator // U+2028
};

// The text store of an editor: an ordered list of UTF-16 lines plus the line-break style found
// when a whole text was last assigned. Lines made by splitting hold no CR, LF or U+2028; a line
// added on its own is stored unchanged.
class TLineList
{
public:
    int Count() const { return FLines.size(); }
    const QString& Get(int index) const { return FLines.at(index); }
    void Add(const QString& line) { FLines.append(line); }
    void Insert(int index, const QString& line) { FLines.insert(index, line); }
    void Put(int index, const QString& line) { FLines[index] = line; }
    void Delete(int index) { FLines.removeAt(index); }
    void Clear() { FLines.clear(); }
    void Reserve(int count) { FLines.reserve(count); }
    const QStringList& Lines() const { return FLines; }

    LineBreakStyle Style() const { return FStyle; }

    // Replaces all lines by the lines of text and sets the style from the breaks seen.
    void SetText(const QString& text);
    // The lines joined with the style's break, none after the last line.
    QString GetFileText() const;
    // The lines joined with CR LF whatever the style, none after the last line.
    QString GetText() const;
    // True for no line or a single empty line: exactly when GetText() is empty.
    bool IsEmpty() const { return FLines.isEmpty() || (FLines.size() == 1 && FLines[0].isEmpty()); }

    static QString BreakOf(LineBreakStyle style);

private:
    QStringList FLines;
    LineBreakStyle FStyle = LineBreakStyle::CRLF;
};
