// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "text/TextEncoding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <vector>

// The encodings of documents: UTF-8 (ill-formed bytes kept as lone surrogates), UTF-16 in
// either byte order, and the ANSI code page or the byte charset that a catalogue's header names.

// What a UTF-8 writer does with U+DC80..U+DCFF, the lone surrogates that stand for bytes which
// were not well-formed UTF-8 when a file was read as UTF-8.
enum class TEscapedBytes
{
    Restore, // write the original byte back, so an unchanged line keeps its bytes
    Replace  // write U+FFFD, so the file is well-formed UTF-8
};

// The mark of an encoding (empty for Ansi).
QByteArray ByteOrderMark(TextEncoding encoding);
// Decodes file bytes that follow the mark. UTF-8 bytes that are not well-formed become one
// U+DC80..U+DCFF each; a final odd byte of UTF-16 is dropped. For Ansi, charset is the name
// of the charset (TCharsetCodec), the ANSI code page when empty; it is ignored otherwise.
QString DecodeText(QByteArrayView bytes, TextEncoding encoding, QByteArrayView charset = {});
// Encodes text for a file, without mark. UTF-16 writes every unit as it is; UTF-8 treats the
// escaped bytes as escaped says and writes U+FFFD for any other lone surrogate; Ansi writes
// the charset's (or the code page's) substitute for what it cannot hold.
QByteArray EncodeText(QStringView text, TextEncoding encoding,
                      TEscapedBytes escaped = TEscapedBytes::Restore, QByteArrayView charset = {});

// The UTF-8 forms without a whole text's copy: bytes decoded as DecodeText does onto the end
// of out, and text encoded as EncodeText does onto the end of out.
void AppendUtf8Decoded(QString& out, QByteArrayView bytes);
// The same into out, which has room for bytes.size() units; returns the units written.
qsizetype DecodeUtf8Units(QByteArrayView bytes, char16_t* out);
// The same for lines joined with LF, the LF bytes left out: the end of each line (base plus the
// units before it) is added to ends.
qsizetype DecodeUtf8Lines(QByteArrayView joined, char16_t* out, std::vector<qsizetype>& ends,
                          qsizetype base);
void AppendUtf8Encoded(QByteArray& out, QStringView text,
                       TEscapedBytes escaped = TEscapedBytes::Restore);

// How many bytes from the start of a file the UTF-8 test examines.
inline constexpr qsizetype Utf8TestWindow = 16384;

// The UTF-8 test on the bytes at the start of a file: only the first Utf8TestWindow bytes are
// examined, and the first byte at 80 or above decides. withBom is set when the bytes begin with
// the UTF-8 mark (which alone gives yes).
bool LooksLikeUtf8(QByteArrayView bytes, bool& withBom);
