#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <vector>

// Lines kept as UTF-8, back to back in one buffer with the end of each beside it: a copy of a
// text that is mostly ASCII in about half the room of UTF-16. Bytes of a file that were not
// UTF-8 (held as U+DC80..U+DCFF in UTF-16) are kept as those bytes, so a line reads back as it
// went in.
class TUtf8Lines
{
public:
    int Count() const { return static_cast<int>(FEnds.size()); }
    QByteArrayView Bytes(int index) const
    {
        const qsizetype start = index == 0 ? 0 : FEnds[index - 1];
        return QByteArrayView(FText).sliced(start, FEnds[index] - start);
    }
    QString Get(int index) const;
    // The bytes of all lines together.
    qsizetype TextSize() const { return FText.size(); }

    void Add(QStringView line);
    void Reserve(qsizetype bytes, int count);
    void Clear();

private:
    QByteArray FText;
    std::vector<qsizetype> FEnds;
};
