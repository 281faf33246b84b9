/*
 * Appends lines to one UTF-8 buffer and records where each ends, so that a line is found again
 * from two neighbouring ends.
 */
#include "po/Utf8Lines.h"

#include "po/DocumentFile.h"
#include "po/HugePages.h"

QString TUtf8Lines::Get(int index) const
{
    QString line;
    AppendUtf8Decoded(line, Bytes(index));
    return line;
}

void TUtf8Lines::Add(QStringView line)
{
    AppendUtf8Encoded(FText, line, TEscapedBytes::Restore);
    FEnds.push_back(FText.size());
}

void TUtf8Lines::Reserve(qsizetype bytes, int count)
{
    FText.reserve(bytes);
    // Comes after the reserve, which may move the buffer.
    AdviseHugePages(FText.data(), std::size_t(FText.capacity()));
    FEnds.reserve(count);
    AdviseHugePages(FEnds.data(), FEnds.capacity() * sizeof(qsizetype));
}

void TUtf8Lines::Clear()
{
    FText.clear();
    FEnds.clear();
}
