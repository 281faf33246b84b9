// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Plain text to Apertium's stream format and back, in the way of apertium-destxt and
// apertium-retxt, which cannot serve a running pipeline: they read all their input before they
// write. The stream escapes Apertium's special characters with a backslash, keeps white space
// other than a single space in "[...]" blocks that pass untranslated, and marks a possible
// sentence end (before a line break and at the end of the text) with ".[]", which the way back
// removes. The stream always ends with ".[]": a pipeline in null-flush mode answers a text that
// ends in a word only at the next text.
QByteArray ToApertiumStream(const QString& text);

// The text of a translated stream; ok is false when it is not UTF-8.
QString FromApertiumStream(const QByteArray& stream, bool& ok);
