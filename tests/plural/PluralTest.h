// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lines/LineList.h"
#include "po/WorkList.h"

#include <QObject>
#include <QString>
#include <QStringList>

using namespace Qt::StringLiterals;

// A header entry with its charset and the given Plural-Forms field, and a blank line after it.
inline QStringList Header(const QString& pluralForms)
{
    return {u"msgid \"\""_s, u"msgstr \"\""_s, u"\"Content-Type: text/plain; charset=UTF-8\\n\""_s,
            u"\"Plural-Forms: "_s + pluralForms + u"\\n\""_s, QString()};
}

inline const QString German = u"nplurals=2; plural=(n != 1);"_s;
inline const QString Russian =
    u"nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && "
    u"(n%100<10 || n%100>=20) ? 1 : 2);"_s;
inline const QString Japanese = u"nplurals=1; plural=0;"_s;

// Every item's translation is its text in brackets.
inline void AnswerAll(TWorkList& workList)
{
    for (int i = 0; i < workList.Count(); ++i)
        if (TTranslatableItem* item = workList.Item(i))
            item->SetTranslation(u"<"_s + item->GetSourceText() + u">"_s);
}

class TPluralTest : public QObject
{
    Q_OBJECT

private slots:
    // The Plural-Forms rule: its expression and the header field (tst_plural.cpp).
    void expression_data();
    void expression();
    void malformedExpression_data();
    void malformedExpression();
    void pluralForms_data();
    void pluralForms();
    // Each language's rule in the language table, and the form that serves n = 1.
    void languageRules_data();
    void languageRules();
    void singularForm_data();
    void singularForm();
    // Plural entries: one item for each form in the work list (PluralEntryTests.cpp).
    void workList_data();
    void workList();
    // The lines written around the translations: fuzzy flags, the Language field, the line map
    // (AssemblyTests.cpp).
    void fuzzyFlags_data();
    void fuzzyFlags();
    void headerLanguage_data();
    void headerLanguage();
    void lineMap();
    void lineMapsChained_data();
    void lineMapsChained();
    void revisionDate_data();
    void revisionDate();
    // Plural entries: each form checked against its text, the entry written whole or left
    // whole (PluralEntryTests.cpp).
    void formsCheckedAgainstTheirText_data();
    void formsCheckedAgainstTheirText();
    void entryFilledWholeOrLeftWhole_data();
    void entryFilledWholeOrLeftWhole();
};
