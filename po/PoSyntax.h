// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Errors.h"
#include "lines/Utf8Lines.h"
#include "po/PoQuickSyntax.h"

#include <QString>
#include <QStringList>

// The errors msgfmt reports while it reads a catalogue (bad syntax, a string left open, an
// unknown escape, a duplicate message definition), as libgettextpo finds them, one line each in
// gettext's form: "FILE:LINE: message", or "FILE:LINE:COLUMN: message" where gettext names the
// column. At most limit lines, the first ones; empty when msgfmt would read the text. Warnings
// are not errors. The text is judged as the UTF-8 it is: the header's charset is taken as UTF-8.
QStringList PoSyntaxErrors(const TUtf8Lines& text, const QString& fileName, int limit = 10);

// The two ways PoSyntaxErrors has, for the tests of their agreement: PoSyntaxProvedSound
// (po/PoQuickSyntax.h), one quick pass that proves most texts free of such errors, and
// libgettextpo's reading, whatever the text.
QStringList GettextSyntaxErrors(const TUtf8Lines& text, const QString& fileName, int limit = 10);

// The lines of the header entry (the first entry, with an empty msgid) with its charset named
// as UTF-8: the text is UTF-8 whatever the file was, and libgettextpo is to read it so. The
// lines stay as many; headerEnd receives the line after the header (0 when there is none, and
// the result is then empty).
QByteArray HeaderAsUtf8(const TUtf8Lines& text, int& headerEnd);

// A catalogue that msgfmt would refuse to read. The window shows it; the batch prints each line.
class ECatalogueSyntaxError : public EQuillbridgeError
{
public:
    explicit ECatalogueSyntaxError(QStringList errors);
    // In gettext's form, as PoSyntaxErrors gives them.
    const QStringList& Errors() const noexcept { return FErrors; }

private:
    QStringList FErrors;
};
