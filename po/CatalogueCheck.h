// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lines/Utf8Lines.h"

#include <QList>
#include <QString>

// One problem msgfmt -c reports, at a line of the text (0-based; -1 where none is known).
struct TCatalogueProblem
{
    int Line = -1;
    // gettext's words, without the file and line: "'msgstr' is not a valid C format string,
    // unlike 'msgid'. Reason: ..."
    QString Message;
    bool operator==(const TCatalogueProblem&) const = default;
};

// The problems msgfmt -c (--check: the header's fields, the format directives of each flagged
// entry, the plural forms against the header's rule, and the syntax) would report of text, as
// GNU libgettextpo finds them; at most limit, the first ones in the order of the lines. Empty
// when msgfmt -c accepts the text. fileName names the text in gettext's own messages.
QList<TCatalogueProblem> CheckCatalogue(const TUtf8Lines& text, const QString& fileName,
                                        int limit = 100);

// For the status bar after a save: "msgfmt -c: line 12: 'msgstr' is not a valid C format
// string, unlike 'msgid'" for one problem, "msgfmt -c: 3 problems, first at line 12: …" for
// several; lines counted from 1 as an editor's gutter numbers them. Empty for none.
QString CatalogueProblemsText(const QList<TCatalogueProblem>& problems);
