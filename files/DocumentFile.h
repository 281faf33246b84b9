#pragma once

#include "lines/LineList.h"
#include "text/TextCodec.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The result of encoding detection.
struct TDetectedEncoding
{
    TextEncoding Encoding = TextEncoding::Ansi;
    bool WithBOM = false;
};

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

// Raises EFCreateError, with the message a save would give, when fileName cannot be created
// or replaced; writes nothing over it. For a long job, to fail before the work and not after.
void CheckCreatable(const QString& fileName);
