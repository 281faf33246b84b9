#pragma once

#include "po/LineList.h"
#include "po/TextEncoding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <vector>

// How many bytes from the start of a file the UTF-8 test examines.
inline constexpr qsizetype Utf8TestWindow = 16384;

// The result of encoding detection.
struct TDetectedEncoding
{
    TextEncoding Encoding = TextEncoding::Ansi;
    bool WithBOM = false;
};

// What a UTF-8 writer does with U+DC80..U+DCFF, the lone surrogates that stand for bytes which
// were not well-formed UTF-8 when a file was read as UTF-8.
enum class TEscapedBytes
{
    Restore, // write the original byte back, so an unchanged line keeps its bytes
    Replace  // write U+FFFD, so the file is well-formed UTF-8
};

// The UTF-8 test on the bytes at the start of a file: only the first Utf8TestWindow bytes are
// examined, and the first byte at 80 or above decides. withBom is set when the bytes begin with
// the UTF-8 mark (which alone gives yes).
bool LooksLikeUtf8(QByteArrayView bytes, bool& withBom);

// UTF-8 (by the test), UTF-16 (by its mark only) or the ANSI code page. Raises EFOpenError
// when the file cannot be opened for reading.
TDetectedEncoding DetectEncoding(const QString& fileName);

// Reads the whole file, skips the encoding's mark when present, decodes the rest and assigns it
// to lines in one SetText. Gives whether a mark was skipped. Raises EFOpenError or EReadError.
bool LoadDocument(TLineList& lines, const QString& fileName, TextEncoding encoding);

// Writes lines.GetFileText() in the encoding, preceded by the mark when withBom is set. The
// file is replaced only once the whole text is written, so a failure leaves the former file
// intact. Raises EFCreateError or EWriteError.
void SaveDocument(const TLineList& lines, const QString& fileName, TextEncoding encoding,
                  bool withBom, TEscapedBytes escaped = TEscapedBytes::Restore);
// The same for a text already joined.
void SaveDocumentText(QStringView text, const QString& fileName, TextEncoding encoding,
                      bool withBom, TEscapedBytes escaped = TEscapedBytes::Restore);

// The mark of an encoding (empty for Ansi).
QByteArray ByteOrderMark(TextEncoding encoding);
// Decodes file bytes that follow the mark. UTF-8 bytes that are not well-formed become one
// U+DC80..U+DCFF each; a final odd byte of UTF-16 is dropped.
QString DecodeText(QByteArrayView bytes, TextEncoding encoding);
// Encodes text for a file, without mark. UTF-16 writes every unit as it is; UTF-8 treats the
// escaped bytes as escaped says and writes U+FFFD for any other lone surrogate; Ansi writes
// the code page's substitute for what it cannot hold.
QByteArray EncodeText(QStringView text, TextEncoding encoding,
                      TEscapedBytes escaped = TEscapedBytes::Restore);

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
