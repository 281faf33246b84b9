// SPDX-License-Identifier: GPL-3.0-or-later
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
    // For Ansi, the charset the catalogue's header names (as the header spells it), which the
    // file is read and written in; empty for the ANSI code page.
    QByteArray Charset;
};

// A file that begins with a byte-order mark is in the mark's encoding. Otherwise the charset
// that its header entry names decides, as it does for gettext: UTF-8 or another charset Qt
// knows that agrees with ASCII. Where the header names none, or one unknown (the template's
// "CHARSET") or US-ASCII, which every candidate agrees with: UTF-8 (by the test) or the ANSI
// code page. Raises EFOpenError when the file cannot be opened for reading.
TDetectedEncoding DetectEncoding(const QString& fileName);

// Reads the whole file, skips the encoding's mark when present, decodes the rest (an Ansi file
// in charset when it is not empty) and assigns it to lines in one SetText. Gives whether a mark
// was skipped. Raises EFOpenError or EReadError.
bool LoadDocument(TLineList& lines, const QString& fileName, TextEncoding encoding,
                  QByteArrayView charset = {});

// Writes lines.GetFileText() in the encoding (an Ansi file in charset when it is not empty),
// preceded by the mark when withBom is set. A regular file is replaced only once the whole text
// is written, so a failure leaves the former file intact; anything else that already stands at
// the name (a device, a FIFO) is written into as it is. Raises EFCreateError or EWriteError.
void SaveDocument(const TLineList& lines, const QString& fileName, TextEncoding encoding,
                  bool withBom, TEscapedBytes escaped = TEscapedBytes::Restore,
                  QByteArrayView charset = {});
// The same for a text already joined.
void SaveDocumentText(QStringView text, const QString& fileName, TextEncoding encoding,
                      bool withBom, TEscapedBytes escaped = TEscapedBytes::Restore,
                      QByteArrayView charset = {});

// Raises EFCreateError, with the message a save would give, when fileName cannot be created
// or replaced, or, for what is no regular file, written; writes nothing over it. For a long job,
// to fail before the work and not after.
void CheckCreatable(const QString& fileName);
