// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Byte charsets known by name, converted by Qt's converters (ICU behind them): the ANSI code
// page, and whatever charset a catalogue's header names (gettext reads a catalogue in that
// charset, as msgconv converts it).
// Bytes that are not valid in the charset are kept as U+DC80..U+DCFF, one per byte, as the
// UTF-8 decoder keeps ill-formed bytes, and written back as they were.
class TCharsetCodec
{
public:
    // Whether a converter knows name and reads the printable ASCII characters, tab and the line
    // breaks as themselves in it, so that a header found by its ASCII bytes is what the charset
    // says.
    static bool IsAsciiCompatible(QByteArrayView name);
    // Whether name is one of the names of UTF-8 or of US-ASCII.
    static bool IsUtf8(QByteArrayView name);
    static bool IsAscii(QByteArrayView name);
    // Decodes bytes of the charset. Raises EQuillbridgeError when no converter knows it.
    static QString Decode(QByteArrayView bytes, QByteArrayView name);
    // Encodes text into the charset; a character the charset cannot hold, and a lone surrogate
    // that stands for no kept byte, becomes the converter's standard substitute.
    static QByteArray Encode(QStringView text, QByteArrayView name);
};
