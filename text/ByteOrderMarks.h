// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "text/TextEncoding.h"

#include <array>
#include <optional>
#include <QByteArrayView>

// The byte-order mark of each encoding that has one (U+FEFF as its first bytes), read when a
// file's encoding is detected and loaded, written when it is saved with a mark.
struct TByteOrderMark
{
    TextEncoding Encoding;
    QByteArrayView Bytes;
};

inline constexpr std::array<TByteOrderMark, 3> ByteOrderMarks = {{
    {TextEncoding::UTF8, "\xEF\xBB\xBF"},
    {TextEncoding::UTF16LE, "\xFF\xFE"},
    {TextEncoding::UTF16BE, "\xFE\xFF"},
}};

// The mark of encoding, empty for one without (Ansi).
constexpr QByteArrayView ByteOrderMarkOf(TextEncoding encoding)
{
    for (const TByteOrderMark& mark : ByteOrderMarks)
        if (mark.Encoding == encoding)
            return mark.Bytes;
    return {};
}

// The encoding whose mark bytes begin with, or nullopt when they begin with none.
constexpr std::optional<TextEncoding> MarkedEncoding(QByteArrayView bytes)
{
    for (const TByteOrderMark& mark : ByteOrderMarks)
        if (bytes.startsWith(mark.Bytes))
            return mark.Encoding;
    return std::nullopt;
}
