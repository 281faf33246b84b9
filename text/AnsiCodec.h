// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The system ANSI code page of the documents: Windows-1252.
class TAnsiCodec
{
public:
    // The name of the code page, as the charset converters take it.
    static const char* CodePageName();
    // Decodes bytes of the code page; every byte maps to one character.
    static QString Decode(QByteArrayView bytes);
    // Encodes text into the code page; a character the code page cannot hold, and a lone
    // surrogate, becomes the converter's standard substitute byte.
    static QByteArray Encode(QStringView text);
};
