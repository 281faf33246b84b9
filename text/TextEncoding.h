// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The four file encodings, in this order. A WithBOM flag (a plain bool) travels with it: on
// reading it tells whether the file began with the encoding's mark, on writing whether to
// write one. Ansi never has a mark.
enum class TextEncoding
{
    UTF8,
    UTF16LE,
    UTF16BE,
    Ansi
};
