// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/AnsiCodec.h"

#include "text/CharsetCodec.h"

// Converts Windows-1252 text both ways through TCharsetCodec, with one shared charset name.
const char* TAnsiCodec::CodePageName()
{
    return "windows-1252";
}

QString TAnsiCodec::Decode(QByteArrayView bytes)
{
    return TCharsetCodec::Decode(bytes, CodePageName());
}

QByteArray TAnsiCodec::Encode(QStringView text)
{
    // A lone U+DC80..U+DCFF is written as its byte, U+DC81 as 81.
    return TCharsetCodec::Encode(text, CodePageName());
}
