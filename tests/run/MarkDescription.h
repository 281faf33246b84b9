// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "po/ReviewMark.h"

#include <QStringList>

using namespace Qt::StringLiterals;

// "12 engine: translated by Apertium (en→af)": each mark with its line (1-based) and its kind,
// for comparing.
inline QStringList DescribedMarks(const TReviewMarks& marks)
{
    static const QStringList kinds = {u"exact"_s,   u"near"_s,         u"engine"_s, u"pseudo"_s,
                                      u"refused"_s, u"untranslated"_s, u"fuzzy"_s,  u"problem"_s};
    QStringList described;
    for (const TReviewMark& mark : marks)
        described << u"%1 %2: %3"_s.arg(mark.Line + 1).arg(kinds.value(int(mark.Kind)), mark.Text);
    return described;
}

// The 1-based line below the first of lines that is line: an entry's msgstr under its msgid.
inline int LineBelow(const QStringList& lines, const QString& line)
{
    return int(lines.indexOf(line)) + 2;
}
