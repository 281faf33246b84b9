// SPDX-License-Identifier: GPL-3.0-or-later
// The checks a translation passes before it is used: damaged translations as machine
// translators give them, each with its repair or its rejection, judged as msgfmt -c judges.

#include "po/TranslationChecks.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Gives CheckTranslation a message and an answer as a translation page might return it, then
// compares the failure it reports and the text it makes. An answer ends in one of two ways: put
// right and accepted, or refused with an empty text. Three tables go through that call, for
// placeholders, line breaks and formats, for code tokens, and for blanks at the ends; the fourth
// tests PoUnescaped by itself. The declaration here lets a table column hold a TCheckFailure, so
// it must stand before the first use of that column type.
Q_DECLARE_METATYPE(TCheckFailure)

class TChecksTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs the slots by name, so a test and its _data slot must be renamed together;
    // otherwise the test finds no table to fetch from.
    void damagedTranslations_data();
    void damagedTranslations();
    void codeTokensChecked_data();
    void codeTokensChecked();
    void blanksAtTheEnds_data();
    void blanksAtTheEnds();
    void poUnescaped_data();
    void poUnescaped();
};

void TChecksTest::damagedTranslations_data()
{
    // Text as it stands between the quotes in a PO file: "\\n" in these rows is a backslash and an
    // n, whereas "\n" is a real line break.
    QTest::addColumn<QString>("msgid");
    QTest::addColumn<bool>("intelligent");
    QTest::addColumn<QStringList>("flags");
    // The translation as the page gave it (the item's tokens in it when intelligent).
    QTest::addColumn<QString>("answer");
    QTest::addColumn<TCheckFailure>("failure");
    // The text for the msgstr once put right, and empty for a refusal.
    QTest::addColumn<QString>("used");

    const QStringList c{u"c-format"_s};
    const QStringList none;
    const auto ok = TCheckFailure::None;
    // The item sends "Hello [1]."; from the answer "Hola [1]." the added full stop is taken off
    // and the token becomes "%s" again, which gives "Hola %s".
    QTest::newRow("sound") << u"Hello %s"_s << true << c << u"Hola [1]."_s << ok << u"Hola %s"_s;
    QTest::newRow("final newline dropped")
        << u"Done\\n"_s << true << none << u"Hecho."_s << ok << u"Hecho\\n"_s;
    QTest::newRow("final newline as a character dropped")
        << u"Done\\n"_s << false << none << u"Hecho"_s << ok << u"Hecho\\n"_s;
    // The message decides in both directions: a line break it has is put back, one it has not is
    // taken off, be it an escape or, in the next row, a raw character.
    QTest::newRow("newline added")
        << u"Done"_s << false << none << u"Hecho\\n"_s << ok << u"Hecho"_s;
    QTest::newRow("raw newline added")
        << u"Done"_s << false << none << u"Hecho\n"_s << ok << u"Hecho"_s;
    QTest::newRow("leading newline dropped")
        << u"\\nUsage"_s << false << none << u"Uso"_s << ok << u"\\nUso"_s;
    // The backslashes pair off first, so this is a backslash followed by an n. Looking only at the
    // last two characters would see a line break and cut it.
    QTest::newRow("escaped backslash is no newline")
        << u"a\\\\n"_s << false << none << u"b\\\\n"_s << ok << u"b\\\\n"_s;
    QTest::newRow("token spaced out")
        << u"Hello %s"_s << true << c << u"Hola [ 1 ]."_s << ok << u"Hola %s"_s;
    QTest::newRow("token half spaced")
        << u"Hello %s"_s << true << c << u"Hola [1 ]."_s << ok << u"Hola %s"_s;
    // Full-width brackets stand for the ASCII ones, and no space is added where the answer had
    // none.
    QTest::newRow("token in CJK brackets")
        << u"Hello %s"_s << true << c << u"你好【1】."_s << ok << u"你好%s"_s;
    QTest::newRow("token dropped") << u"Copy %s to %s"_s << true << c << u"Copiar [1] a."_s
                                   << TCheckFailure::PlaceholdersLost << QString();
    QTest::newRow("token repeated") << u"Hello %s"_s << true << c << u"Hola [1] [1]."_s
                                    << TCheckFailure::PlaceholdersRepeated << QString();
    // One altered token can be put right, but with two there is no telling which is the real one.
    // Neither is restored, so the failure is a lost placeholder and not a repeated one as in the
    // row above.
    QTest::newRow("altered twice is ambiguous")
        << u"Hello %s"_s << true << c << u"Hola [ 1 ] [ 1 ]."_s << TCheckFailure::PlaceholdersLost
        << QString();
    QTest::newRow("%s to %S") << u"Hello %s"_s << false << c << u"Hola %S"_s
                              << TCheckFailure::FormatDirectives << QString();
    QTest::newRow("%d to %s") << u"%d files"_s << false << c << u"%s archivos"_s
                              << TCheckFailure::FormatDirectives << QString();
    // Without positions the arguments are taken in order, so "%d" would be given the string and
    // "%s" the number. The next row names the arguments by position and may therefore reorder
    // them.
    QTest::newRow("pair reordered without positions")
        << u"%s has %d items"_s << false << c << u"%d elementos tiene %s"_s
        << TCheckFailure::FormatDirectives << QString();
    QTest::newRow("pair reordered with positions")
        << u"%s has %d items"_s << false << c << u"%2$d elementos tiene %1$s"_s << ok
        << u"%2$d elementos tiene %1$s"_s;
    // The answer "Hola %S" was refused above under c-format. Without the flag a percent sign is
    // plain text.
    QTest::newRow("no format flag, no format check")
        << u"Hello %s"_s << false << none << u"Hola %S"_s << ok << u"Hola %S"_s;
    // Nothing left once restored: a line break matched onto nothing would be all of the msgstr.
    QTest::newRow("nothing but the full stop")
        << u"Done\\n"_s << true << none << u"."_s << TCheckFailure::Empty << QString();
    // The page's text "\0" is the PO escape of a NUL in the destination, where msgfmt ends the
    // compiled message; "\\0" is a backslash and a zero.
    QTest::newRow("backslash and zero make a NUL")
        << u"Hello"_s << false << none << u"Hola\\0 mundo"_s << TCheckFailure::NulCharacter
        << QString();
    // Another spelling of the same character: the check has to judge the unescaped bytes and not
    // look for "\0" alone.
    QTest::newRow("hexadecimal escape of a NUL") << u"Hello"_s << false << none << u"Hola\\x00"_s
                                                 << TCheckFailure::NulCharacter << QString();
    QTest::newRow("escaped backslash before a zero is no NUL")
        << u"Hello"_s << false << none << u"Hola\\\\0"_s << ok << u"Hola\\\\0"_s;
    // The name in brackets is the key by which the program looks up the value, so translating it
    // breaks the message.
    QTest::newRow("python-format")
        << u"%(name)s left"_s << false << QStringList{u"python-format"_s} << u"%(nombre)s salió"_s
        << TCheckFailure::FormatDirectives << QString();
}

void TChecksTest::damagedTranslations()
{
    QFETCH(QString, msgid);
    QFETCH(bool, intelligent);
    QFETCH(QStringList, flags);
    QFETCH(QString, answer);
    QFETCH(TCheckFailure, failure);
    QFETCH(QString, used);

    const TTranslatableItem item(msgid, intelligent);
    const TCheckedTranslation checked = CheckTranslation(item, msgid, flags, answer);
    QCOMPARE(checked.Failure, failure);
    QCOMPARE(checked.Text, used);
    // Accepted must agree with Failure in every row, as callers may ask either.
    QCOMPARE(checked.Accepted(), failure == TCheckFailure::None);
    // A refusal needs words that can be shown to the user.
    if (!checked.Accepted())
        QVERIFY(!CheckFailureText(checked.Failure).isEmpty());
}

// The code shield's tokens ("[#1]") are checked and put right as the item's own are.
void TChecksTest::codeTokensChecked_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<TCheckFailure>("failure");
    QTest::addColumn<QString>("used");
    // The full stop goes and [#1] becomes "--width=NUM". All rows share the one message set in the
    // test.
    QTest::newRow("sound") << u"Usa [#1] ahora."_s << TCheckFailure::None
                           << u"Usa --width=NUM ahora"_s;
    QTest::newRow("spaced out") << u"Usa [ #1 ] ahora."_s << TCheckFailure::None
                                << u"Usa --width=NUM ahora"_s;
    QTest::newRow("dropped") << u"Usa ahora."_s << TCheckFailure::PlaceholdersLost << QString();
    QTest::newRow("repeated") << u"Usa [#1] [#1] ahora."_s << TCheckFailure::PlaceholdersRepeated
                              << QString();
}

void TChecksTest::codeTokensChecked()
{
    QFETCH(QString, answer);
    QFETCH(TCheckFailure, failure);
    QFETCH(QString, used);
    const QString msgid = u"Use --width=NUM now"_s;
    const TTranslatableItem item(msgid, true, true);
    // Secures what the table takes for granted, that the option is sent as [#1]. If the token's
    // form changed, this line would fail rather than the rows with misleading results.
    QCOMPARE(item.GetSourceText(), u"Use [#1] now."_s);
    // No flags are passed, so the tokens alone decide the outcome.
    const TCheckedTranslation checked = CheckTranslation(item, msgid, {}, answer);
    QCOMPARE(checked.Failure, failure);
    QCOMPARE(checked.Text, used);
}

// The message's own blanks at its ends are the translation's: what a page drops or adds there
// (a word dropped at the start leaves its space, a full stop spaced off leaves one at the end)
// is put right, beside the line breaks and the escapes the item keeps at the ends.
void TChecksTest::blanksAtTheEnds_data()
{
    QTest::addColumn<QString>("msgid");
    // 0: not intelligent, 1: intelligent, 2: code and markup kept too.
    QTest::addColumn<int>("protection");
    QTest::addColumn<QString>("answer");
    // Empty for an answer refused as empty.
    QTest::addColumn<QString>("used");

    QTest::newRow("leading space gained, word dropped")
        << u"You have mail in $_"_s << 1 << u" Tienes correo en [1]."_s << u"Tienes correo en $_"_s;
    QTest::newRow("leading spaces gained, not intelligent")
        << u"Do you want to continue?"_s << 0 << u"  Quieres continuar?"_s
        << u"Quieres continuar?"_s;
    // The order matters: once the full stop is off, the blank before it is the last character and
    // has to go as well.
    QTest::newRow("trailing space gained, full stop spaced off")
        << u"Ignore changes whose lines are all blank"_s << 1
        << u"Ignora cambios cuyas líneas son todo espacio ."_s
        << u"Ignora cambios cuyas líneas son todo espacio"_s;
    QTest::newRow("trailing space gained after a token")
        << u"but it is %s"_s << 1 << u"pero es [1] "_s << u"pero es %s"_s;
    // U+00A0 counts as a blank too, although it is not an ASCII space.
    QTest::newRow("no-break space gained") << u"Hello"_s << 0 << u"\u00a0Hola"_s << u"Hola"_s;
    // Blanks that the message has itself stay, two in front and one behind, and so do the double
    // spaces inside. The tokens stand for "-B" and "--ignore-blank-lines".
    QTest::newRow("message's own blanks kept")
        << u"  -B, --ignore-blank-lines  ignore changes "_s << 2
        << u"  [#1], [#2]  ignora cambios "_s << u"  -B, --ignore-blank-lines  ignora cambios "_s;
    QTest::newRow("leading blanks lost") << u"  -B, --ignore-blank-lines  ignore changes"_s << 0
                                         << u"-B, --ignore-blank-lines  ignora cambios"_s
                                         << u"  -B, --ignore-blank-lines  ignora cambios"_s;
    // Taking off the full stop leaves "Estado:", to which the message's final space is added.
    QTest::newRow("trailing blank lost") << u"Status: "_s << 1 << u"Estado:."_s << u"Estado: "_s;
    // Raw tabs and spaces in the answer give way to the message's own ends, with the tabs written
    // as escapes as they are there.
    QTest::newRow("blanks changed for others")
        << u" \\tDone\\t"_s << 0 << u"\t Hecho  "_s << u" \\tHecho\\t"_s;
    // The escapes at both ends are not part of the answer. Its blanks and full stop are cleared
    // first, and the escapes are then set directly around "Hecho".
    QTest::newRow("kept escapes at the ends, blanks inside them")
        << u"\\tDone\\n"_s << 2 << u" Hecho ."_s << u"\\tHecho\\n"_s;
    QTest::newRow("blank before the final newline")
        << u"Done\\n"_s << 0 << u"Hecho \\n"_s << u"Hecho\\n"_s;
    // Line breaks and blanks at an end are treated as one run: the answer's "\n" is replaced by
    // the message's "\n" and two spaces.
    QTest::newRow("blanks after the leading newline")
        << u"\\n  Usage"_s << 0 << u"\\nUso"_s << u"\\n  Uso"_s;
    // The line break is hidden by the space after it, so stripping has to go on until neither is
    // left.
    QTest::newRow("newline behind a blank the message has not")
        << u"Done"_s << 0 << u"Hecho\\n "_s << u"Hecho"_s;
    QTest::newRow("escaped backslash and a t are no tab")
        << u"in C:\\\\t"_s << 0 << u"en C:\\\\t"_s << u"en C:\\\\t"_s;
    // The escaped tab counts as a blank, so nothing remains and the answer is refused as empty.
    QTest::newRow("nothing but blanks") << u"Done"_s << 0 << u" \\t "_s << QString();
    QTest::newRow("nothing but blanks and the full stop")
        << u"Done\\n"_s << 2 << u" ."_s << QString();
}

void TChecksTest::blanksAtTheEnds()
{
    QFETCH(QString, msgid);
    QFETCH(int, protection);
    QFETCH(QString, answer);
    QFETCH(QString, used);

    // The levels build on each other: 2 turns on both kinds of protection, 1 only the first.
    const TTranslatableItem item(msgid, protection > 0, protection > 1);
    const TCheckedTranslation checked = CheckTranslation(item, msgid, {}, answer);
    QCOMPARE(checked.Text, used);
    // An empty text and the failure Empty go together in this table, which is why it needs no
    // column for the failure.
    QCOMPARE(checked.Failure, used.isEmpty() ? TCheckFailure::Empty : TCheckFailure::None);
}

// The bytes msgfmt makes of a PO string, which the NUL and format checks judge.
void TChecksTest::poUnescaped_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("every letter escape")
        << u"\\n\\t\\r\\a\\b\\f\\v\\\\\\\"\\'\\?"_s << QByteArray("\n\t\r\a\b\f\v\\\"'?");
    // "\101" is 65, an A; "\0" is a NUL; "\1234" ends after three digits and gives "\123", an S,
    // and a plain 4. The length 4 is given because of the NUL inside.
    QTest::newRow("octal, at most three digits") << u"\\101\\0\\1234"_s << QByteArray("A\0S4", 4);
    // Octal 777 is 511, and its low byte is 255.
    QTest::newRow("octal above 255 keeps its low byte") << u"\\777"_s << QByteArray("\xFF");
    // "\xa" stops at the backslash after it and gives a line feed, "\x4F" is an O before the z,
    // and "\x414" is an A and a plain 4.
    QTest::newRow("hex, at most two digits, either case")
        << u"\\x41\\xa\\x4Fz\\x414"_s << QByteArray("A\nOzA4");
    QTest::newRow("x without a digit stays") << u"\\xg"_s << QByteArray("\\xg");
    // 8 is no octal digit, so "\8" is as unknown as "\q".
    QTest::newRow("unknown escape keeps its backslash") << u"\\q \\8"_s << QByteArray("\\q \\8");
    // Nothing follows the backslash, so it stays and reading must not go on past the end.
    QTest::newRow("final backslash") << u"end\\"_s << QByteArray("end\\");
    // The emoji is two UTF-16 units in the QString and must come out as one character of four
    // bytes, not as two halves.
    QTest::newRow("UTF-8 around escapes") << u"é\\n😀"_s << QByteArray("\xC3\xA9\n\xF0\x9F\x98\x80");
}

void TChecksTest::poUnescaped()
{
    QFETCH(QString, written);
    // QTEST fetches the expected value from the named column itself, so only the input has a
    // QFETCH.
    QTEST(PoUnescaped(written), "bytes");
}

// The class with Q_OBJECT is defined in this source file, so the code moc makes for it has to be
// included after it.
QTEST_GUILESS_MAIN(TChecksTest)
#include "tst_checks.moc"
