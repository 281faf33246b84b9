// SPDX-License-Identifier: GPL-3.0-or-later
// Plural entries through the work list: one item for each msgstr[N], each form checked against
// the text it was translated from, and an entry written with every form filled or none.

#include "common/LineLists.h"
#include "common/RunOptions.h"
#include "common/TranslationRequests.h"
#include "common/WorkListDescription.h"
#include "PluralTest.h"
#include "po/DestinationAssembly.h"
#include "po/KeptTranslations.h"
#include "po/TranslationChecks.h"

#include <QTest>

// Builds work lists from small PO texts and follows their plural entries through three stages:
// which lines become items and from which text, how an answer to each form is judged, and what the
// destination finally holds. Each test takes its rows from its _data method and builds a fresh
// list for each row, so rows share no state. The number of msgstr lines has to agree with the
// header's nplurals, or the entry yields no items. In the last test the order of calls matters:
// answers are set and kept, incomplete entries are taken back, the rest is marked fuzzy, and then
// the destination is assembled.
void TPluralTest::workList_data()
{
    QTest::addColumn<QStringList>("source");
    QTest::addColumn<bool>("untranslatedOnly");
    QTest::addColumn<QStringList>("entries"); // after the header
    // Counts entries, not forms: an entry with two unfilled forms adds 1. The value -1 stands for
    // a source without a header, where the test compares the whole list and expects one entry
    // left.
    QTest::addColumn<int>("left");            // plural entries left as they are

    const QStringList twoForms = {u"msgid \"%d file\""_s, u"msgid_plural \"%d files\""_s,
                                  u"msgstr[0] \"\""_s, u"msgstr[1] \"\""_s};
    QTest::newRow("two forms, German")
        << Header(German) + twoForms << false
        << QStringList{twoForms[0], twoForms[1], u"=> %d file"_s, u"=> %d files"_s} << 0;
    // For n = 1 the formula n > 1 is false and gives form 0, so that form is translated from the
    // msgid and form 1 from the msgid_plural.
    QTest::newRow("two forms, French: form 0 serves 1 (and 0), from the msgid")
        << Header(u"nplurals=2; plural=(n > 1);"_s) + twoForms << false
        << QStringList{twoForms[0], twoForms[1], u"=> %d file"_s, u"=> %d files"_s} << 0;
    QTest::newRow("two forms, no header: left, reported (msgfmt -c refuses them translated)")
        << twoForms << false << QStringList() << -1;
    // The number is read as a value: msgstr[001] is form 1, and its written line must begin with
    // msgstr[1].
    QTest::newRow("form numbers with leading zeros, written without them")
        << Header(German) +
               QStringList{twoForms[0], twoForms[1], u"msgstr[00] \"\""_s, u"msgstr[001] \"\""_s}
        << false << QStringList{twoForms[0], twoForms[1], u"=> %d file"_s, u"=> %d files"_s} << 0;
    // Form 0 would come from the msgid, which has no NUL, but it is held back too, since an entry
    // is not sent in part. The entry is not counted among those left.
    const QString nulPlural = u"msgid_plural \"%d file"_s + QChar(0) + u"s\""_s;
    QTest::newRow("a NUL in the msgid_plural: no form is sent, the entry is left whole")
        << Header(German) + QStringList{twoForms[0], nulPlural, twoForms[2], twoForms[3]} << false
        << QStringList{twoForms[0], nulPlural, twoForms[2], twoForms[3]} << 0;
    // The single form serves every number, so it is translated from the plural text, not from the
    // msgid.
    QTest::newRow("one form, Japanese")
        << Header(Japanese) + QStringList{u"msgid \"%d file\""_s, u"msgid_plural \"%d files\""_s,
                                          u"msgstr[0] \"\""_s}
        << false << QStringList{twoForms[0], twoForms[1], u"=> %d files"_s} << 0;
    // Only form 0 takes the msgid; forms 1 and 2 are both sent with the same msgid_plural.
    QTest::newRow("three forms, Russian")
        << Header(Russian) + twoForms + QStringList{u"msgstr[2] \"\""_s} << false
        << QStringList{twoForms[0], twoForms[1], u"=> %d file"_s, u"=> %d files"_s,
                       u"=> %d files"_s}
        << 0;
    // The wrapped pieces are joined into one text, "One " and "file" giving "One file". The item
    // sits on the msgstr line, and the old continuation lines are emptied rather than removed, so
    // the list keeps its line count and nothing of the old translation trails the new one.
    QTest::newRow("wrapped plural texts, old forms wrapped")
        << Header(German) + QStringList{u"#, c-format"_s,    u"msgctxt \"ctx\""_s,
                                        u"msgid \"\""_s,     u"\"One \""_s,
                                        u"\"file\""_s,       u"msgid_plural \"Many \""_s,
                                        u"\"files\""_s,      u"msgstr[0] \"\""_s,
                                        u"\"Eine Datei\""_s, u"msgstr[1] \"Viele\""_s,
                                        u"\"Dateien\""_s}
        << false << QStringList{u"#, c-format"_s, u"msgctxt \"ctx\""_s,
                                u"msgid \"\""_s,  u"\"One \""_s,
                                u"\"file\""_s,    u"msgid_plural \"Many \""_s,
                                u"\"files\""_s,   u"=> One file"_s,
                                u"\"\""_s,        u"=> Many files"_s,
                                u"\"\""_s}
        << 0;
    // Form 2 is empty on its msgstr line but has text on the next one, so it counts as filled.
    // Only form 1 becomes an item.
    QTest::newRow("skip with some forms filled")
        << Header(Russian) +
               QStringList{twoForms[0],         twoForms[1],         u"msgstr[0] \"%d файл\""_s,
                           u"msgstr[1] \"\""_s, u"msgstr[2] \"\""_s, u"\"%d файлов\""_s}
        << true << QStringList{twoForms[0],      twoForms[1],         u"msgstr[0] \"%d файл\""_s,
                               u"=> %d files"_s, u"msgstr[2] \"\""_s, u"\"%d файлов\""_s}
        << 0;
    QTest::newRow("fewer forms than nplurals: left, reported")
        << Header(Russian) + twoForms << false << twoForms << 1;
    QTest::newRow("more forms than nplurals: left, reported")
        << Header(Japanese) + twoForms << false << twoForms << 1;
    // This header is spelled out with five lines, blank one included. The test cuts off as many
    // lines as Header(German) has, so the two lengths must agree.
    QTest::newRow("header without Plural-Forms: left, reported")
        << QStringList{u"msgid \"\""_s, u"msgstr \"\""_s,
                       u"\"Content-Type: text/plain; charset=UTF-8\\n\""_s,
                       u"\"X-Note: none\\n\""_s, QString()} +
               twoForms
        << false << twoForms << 1;
    QTest::newRow("malformed Plural-Forms: left, reported")
        << Header(u"nplurals=2; plural=n ! 1;"_s) + twoForms << false << twoForms << 1;
    // Lines behind #~ yield no items, and the entry is not reported as left either.
    QTest::newRow("obsolete plural entry untouched")
        << Header(German) + QStringList{u"#~ msgid \"%d file\""_s,
                                        u"#~ msgid_plural \"%d files\""_s, u"#~ msgstr[0] \"\""_s,
                                        u"#~ msgstr[1] \"\""_s}
        << false
        << QStringList{u"#~ msgid \"%d file\""_s, u"#~ msgid_plural \"%d files\""_s,
                       u"#~ msgstr[0] \"\""_s, u"#~ msgstr[1] \"\""_s}
        << 0;
    // The entry has a context and an empty msgstr but no msgid. Its msgstr must not become an item
    // with "menu" as the text to translate.
    QTest::newRow("context is never the msgid")
        << Header(German) + QStringList{u"msgctxt \"menu\""_s, u"msgstr \"\""_s} << false
        << QStringList{u"msgctxt \"menu\""_s, u"msgstr \"\""_s} << 0;
}

// Describe shows an item's line as "=> " and the text to be sent, and other lines as they stand.
// One comparison thus covers both which lines are items and which text each form is translated
// from.
void TPluralTest::workList()
{
    QFETCH(QStringList, source);
    QFETCH(bool, untranslatedOnly);
    QFETCH(QStringList, entries);
    QFETCH(int, left);

    TWorkList workList;
    BuildWorkList(workList, ToUtf8Lines(Lines(source)), RunOptions(untranslatedOnly, false));
    // The list holds one line for each source line, and the index used for the destination below
    // builds on that.
    QCOMPARE(workList.Count(), source.size());
    if (left < 0) { // no header: the whole list, unchanged
        QCOMPARE(Describe(workList), source);
        QCOMPARE(int(workList.PluralEntriesLeft().size()), 1);
        return;
    }
    // The header is cut off by the length of the German one, so the header in each row must have
    // that many lines.
    QCOMPARE(Describe(workList).mid(Header(German).size()), entries);
    QCOMPARE(int(workList.PluralEntriesLeft().size()), left);

    // Each form comes back on its own msgstr[N] line.
    AnswerAll(workList);
    TLineList destination;
    AssembleDestination(workList, destination);
    // The source index also fits the destination here, because nothing was set fuzzy and so no
    // flag line was added. The "<" is the start of the answer that AnswerAll gives, which shows
    // that the form was really filled.
    for (int i = 0; i < workList.Count(); ++i)
        if (workList.Item(i) && workList.Place(i).Form >= 0)
            QVERIFY(destination.Get(i).startsWith(u"msgstr[%1] \"<"_s.arg(workList.Place(i).Form)));
}

void TPluralTest::formsCheckedAgainstTheirText_data()
{
    QTest::addColumn<QString>("pluralForms");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("written");

    // The checks judge each form against the text it was translated from, with the entry's
    // flags, as msgfmt -c judges it.
    QTest::newRow("German: msgstr[0] from the msgid")
        << German << QStringList{u"%d file"_s, u"%d files"_s}
        << QStringList{u"%d Datei"_s, u"%d Dateien"_s}
        << QStringList{u"%d Datei"_s, u"%d Dateien"_s};
    QTest::newRow("Russian: form 0 (n = 1, 21...) from the msgid")
        << Russian << QStringList{u"%d file"_s, u"%d files"_s, u"%d files"_s}
        << QStringList{u"%d файл"_s, u"%d файла"_s, u"%d файлов"_s}
        << QStringList{u"%d файл"_s, u"%d файла"_s, u"%d файлов"_s};
    // Each form is judged by itself: the first keeps its text, while the second has %s where "%d
    // files" has %d and comes back empty.
    QTest::newRow("a form with a changed directive is refused")
        << German << QStringList{u"%d file"_s, u"%d files"_s}
        << QStringList{u"%d Datei"_s, u"%s Dateien"_s} << QStringList{u"%d Datei"_s, QString()};
}

void TPluralTest::formsCheckedAgainstTheirText()
{
    QFETCH(QString, pluralForms);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, written);

    // The msgid_plural is wrapped on purpose: its first line is empty, so the message of a later
    // form is right only if the continuation line is read.
    QStringList entry = {u"#, c-format"_s, u"msgid \"%d file\""_s, u"msgid_plural \"\""_s,
                         u"\"%d files\""_s};
    // The number of messages decides how many msgstr lines the entry gets, so each row must list
    // as many as its Plural-Forms header declares.
    for (int form = 0; form < messages.size(); ++form)
        entry << u"msgstr[%1] \"\""_s.arg(form);
    TWorkList workList;
    BuildWorkList(workList, ToUtf8Lines(Lines(Header(pluralForms) + entry)),
                  RunOptions(false, false));
    // Counts the items met so far. Every form is empty here and therefore an item, so the count is
    // also the form's number.
    int form = 0;
    for (int i = 0; i < workList.Count(); ++i) {
        const TTranslatableItem* item = workList.Item(i);
        if (!item)
            continue;
        QCOMPARE(workList.Message(i), messages[form]);
        // The flags come without the "#," in front. They make the check compare format directives
        // at all.
        QCOMPARE(workList.FormatFlags(i), QStringList{u"c-format"_s});
        const TCheckedTranslation checked =
            CheckTranslation(*item, workList.Message(i), workList.FormatFlags(i), answers[form]);
        QCOMPARE(checked.Text, written[form]);
        ++form;
    }
    // Without this, a list with no items would pass, as the loop would compare nothing.
    QCOMPARE(form, messages.size());
}

void TPluralTest::entryFilledWholeOrLeftWhole_data()
{
    QTest::addColumn<QString>("pluralForms");
    // The msgstr[N] texts of the source, the page's answer for each form that is an item (a
    // null text: none came, the form was given up or cut off by a stop), what is written, and
    // how many translated forms were taken back.
    QTest::addColumn<QStringList>("source");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<bool>("untranslatedOnly");
    QTest::addColumn<bool>("writeRejected");
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<bool>("fuzzy");
    QTest::addColumn<int>("takenBack");

    // A null text has two uses in the rows: among the answers it means that none came, and among
    // the source or written texts it gives an empty msgstr.
    const QString none;
    const QStringList empty2{none, none};
    QTest::newRow("every form translated")
        << German << empty2 << QStringList{u"%d Datei"_s, u"%d Dateien"_s} << false << false
        << QStringList{u"%d Datei"_s, u"%d Dateien"_s} << true << 0;
    // msgfmt -c refuses an entry written half filled: its empty msgstr[1] has none of the
    // msgid_plural's format directives.
    QTest::newRow("a form refused: left whole")
        << German << empty2 << QStringList{u"%d Datei"_s, u"%s Dateien"_s} << false << false
        << empty2 << false << 1;
    // Form 0 was translated and accepted, but it cannot stand beside an empty form 1, so it is the
    // one taken back.
    QTest::newRow("a form given up or stopped: left whole")
        << German << empty2 << QStringList{u"%d Datei"_s, none} << false << false << empty2 << false
        << 1;
    // The translated form comes after the gap here, so the whole entry has to be looked at before
    // any form is settled.
    QTest::newRow("first form missing: left whole")
        << German << empty2 << QStringList{none, u"%d Dateien"_s} << false << false << empty2
        << false << 1;
    // Forms 0 and 1 are both taken back because of form 2, which makes the count 2.
    QTest::newRow("Russian: the last form missing")
        << Russian << QStringList{none, none, none}
        << QStringList{u"%d файл"_s, u"%d файла"_s, none} << false << false
        << QStringList{none, none, none} << false << 2;
    // With untranslatedOnly off, filled forms are items too. Taking back "%d DATEI" must bring
    // back the source's "%d Datei", not leave the form empty.
    QTest::newRow("old translations kept when the new ones are incomplete")
        << German << QStringList{u"%d Datei"_s, u"%d Dateien"_s} << QStringList{u"%d DATEI"_s, none}
        << false << false << QStringList{u"%d Datei"_s, u"%d Dateien"_s} << false << 1;
    // Form 0 is filled in the source and is no item, so its null answer is never looked up. The
    // refused form 1 was not kept, which leaves nothing to take back, and the count is 0.
    QTest::newRow("only the missing form sent, refused: the source's form stays")
        << German << QStringList{u"%d Datei"_s, none} << QStringList{none, u"%s Dateien"_s} << true
        << false << QStringList{u"%d Datei"_s, none} << false << 0;
    // Every guess written, marked fuzzy: the entry is whole, and msgfmt leaves it out.
    QTest::newRow("a refused form written as a guess")
        << German << empty2 << QStringList{u"%d Datei"_s, u"%s Dateien"_s} << false << true
        << QStringList{u"%d Datei"_s, u"%s Dateien"_s} << true << 0;
    // Writing rejected answers helps only where there is an answer. Form 1 has none, so the
    // accepted form 0 is still taken back.
    QTest::newRow("no guess for a form without an answer")
        << German << empty2 << QStringList{u"%d Datei"_s, none} << false << true << empty2 << false
        << 1;
}

// A plural entry is written with every form filled, or every form as the source has it.
void TPluralTest::entryFilledWholeOrLeftWhole()
{
    QFETCH(QString, pluralForms);
    QFETCH(QStringList, source);
    QFETCH(QStringList, answers);
    QFETCH(bool, untranslatedOnly);
    QFETCH(bool, writeRejected);
    QFETCH(QStringList, written);
    QFETCH(bool, fuzzy);
    QFETCH(int, takenBack);

    QStringList entry = {u"#, c-format"_s, u"msgid \"%d file\""_s, u"msgid_plural \"%d files\""_s};
    for (int form = 0; form < source.size(); ++form)
        entry << u"msgstr[%1] \"%2\""_s.arg(form).arg(source[form]);
    // An ordinary entry that is translated in every row, to show that handling plural entries
    // leaves it alone.
    const QStringList kept = {QString(), u"msgid \"Kept\""_s, u"msgstr \"\""_s};
    TWorkList workList;
    BuildWorkList(workList, ToUtf8Lines(Lines(Header(pluralForms) + entry + kept)),
                  RunOptions(untranslatedOnly, false));
    // The msgstr of the ordinary entry is the last line. The loop stops before it, since the row's
    // answers are for plural forms only.
    const int keptLine = workList.Count() - 1;
    for (int i = 0; i < keptLine; ++i) {
        if (TTranslatableItem* item = workList.Item(i)) {
            // Looked up by form number and not by a running count, because a form already filled
            // may be no item and would shift the count.
            const QString answer = answers[workList.Place(i).Form];
            // A form without an answer is passed over entirely, so it is neither set nor kept,
            // just as when a run stops early.
            if (answer.isNull())
                continue;
            item->SetTranslation(answer);
            // Here a refused answer is dropped, unless writeRejected lets it stand as a guess.
            KeepTranslation(workList, i, writeRejected);
        }
    }
    // An entry without plural forms is no part of it.
    workList.Item(keptLine)->SetTranslation(u"Behalten"_s);
    KeepTranslation(workList, keptLine, writeRejected);

    // Comes before the marking: a form taken back no longer counts as translated, so an entry left
    // whole gets no fuzzy flag.
    QCOMPARE(int(LeaveIncompletePluralEntries(workList).size()), takenBack);
    MarkTranslatedItemsFuzzy(workList);
    TLineList destination;
    QVERIFY(AssembleDestination(workList, destination));

    // The entry's first three lines are flags, msgid and msgid_plural, so form N stands at index 3
    // + N and the flags at index 0.
    QStringList expected = entry;
    for (int form = 0; form < written.size(); ++form)
        expected[3 + form] = u"msgstr[%1] \"%2\""_s.arg(form).arg(written[form]);
    if (fuzzy)
        expected[0] = u"#, fuzzy, c-format"_s;
    // The ordinary entry had no flag line, so one is added. It is fuzzy in every row, also where
    // the plural entry is left as it was.
    expected += QStringList{QString(), u"#, fuzzy"_s, kept[1], u"msgstr \"Behalten\""_s};
    QCOMPARE(LinesOf(destination), Header(pluralForms) + expected);
}
