// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lines/LineList.h"
#include "lines/Utf8Lines.h"

#include <QString>

// Why a text is no PO catalogue to translate: it holds no msgid line, or it holds NUL
// characters (a binary file, or UTF-16 read without its byte-order mark). Empty when it looks
// like one. Opening refuses these, in the window and the batch alike.
QString WhyNotPoText(const TUtf8Lines& lines);
// The same for the lines of a file just read.
QString WhyNotPoText(const TLineList& lines);
