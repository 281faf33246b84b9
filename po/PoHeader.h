// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lines/Utf8Lines.h"

#include <optional>
#include <QByteArray>
#include <vector>

// The header entry of a catalogue (the msgstr of its first msgid, when that msgid is empty):
// where its lines are and the fields they hold.
struct TPoHeader
{
    // The header's msgstr line and its last continuation line; -1 when the text has none.
    int First = -1;
    int Last = -1;
    // The strings of those lines joined, escapes as written: fields end with a "\n" escape, and
    // a field may be wrapped over several lines.
    QByteArray Text;

    bool Exists() const { return First >= 0; }
    // The value of the field "name: value", trimmed (names compared in either case).
    std::optional<QByteArray> Field(QByteArrayView name) const;
};

TPoHeader FindPoHeader(const TUtf8Lines& lines);

// The code of a language as gettext writes it in a Language field ("es", "pt_BR", "zh_CN", "he"),
// from the translation page's code ("es", "pt-BR", "zh-CN", "iw"): the language table's gettext
// code for a language it holds.
QByteArray GettextLanguageCode(QByteArrayView pageCode);

// A line of the header and the text written in its place.
struct THeaderLine
{
    int Index = -1;
    QByteArray Text;
};

// The destination is written as UTF-8, so the header's Content-Type says charset=UTF-8; when the
// header has a Language field and language is not empty, the field says language. Returns the
// header lines of lines that change for it, each with its new text, in order; nothing else in
// the header changes.
std::vector<THeaderLine> AdjustedHeaderLines(const TUtf8Lines& lines, const TPoHeader& header,
                                             QByteArrayView language);
