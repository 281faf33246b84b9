// SPDX-License-Identifier: GPL-3.0-or-later
// The byte charsets a header can name: which bytes they keep and what they write for what they
// cannot hold.

#include "DocumentsTest.h"

using namespace Qt::StringLiterals;

void TestDocuments::charsetKeepsBytesItCannotRead_data()
{
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    // A lead byte that the next byte cannot follow is kept; that byte is read afresh.
    QTest::newRow("EUC-JP lead byte before ASCII")
        << QByteArray("EUC-JP") << QByteArray::fromHex("a4 41 a4a2")
        << Escaped(0xA4) + u"A\u3042"_s;
    QTest::newRow("EUC-JP three-byte sequence cut short by a single byte")
        << QByteArray("EUC-JP") << QByteArray("\x8F\xEB\x8D")
        << Escaped(0x8F) + Escaped(0xEB) + u"\u008D"_s;
    QTest::newRow("EUC-JP lead byte at the end")
        << QByteArray("EUC-JP") << QByteArray("a\xA4") << u"a"_s + Escaped(0xA4);
    QTest::newRow("Shift_JIS unassigned byte, then a lead byte before ASCII")
        << QByteArray("Shift_JIS") << QByteArray("\xFD\x9C;")
        << Escaped(0xFD) + Escaped(0x9C) + u";"_s;
    // Only the first byte of a broken four-byte sequence is kept: the three after it are read
    // afresh, as a digit and a two-byte character.
    QTest::newRow("GB18030 four-byte sequence broken at its last byte")
        << QByteArray("GB18030") << QByteArray::fromHex("ae 31 9eb9 f5db")
        << Escaped(0xAE) + u"1\u7069\u8E23"_s;
    QTest::newRow("GB18030 two broken sequences in one")
        << QByteArray("GB18030") << QByteArray::fromHex("85 36 d2 25")
        << Escaped(0x85) + u"6"_s + Escaped(0xD2) + u"%"_s;
    QTest::newRow("KOI8-R every byte a letter")
        << QByteArray("KOI8-R") << QByteArray("\xB3\xD6\n\xFF") << u"\u0401\u0436\n\u042A"_s;
    QTest::newRow("invalid bytes on one line of many")
        << QByteArray("EUC-JP") << QByteArray("\xA4\xA2\n\xFF\xA4\n\xA4\xA4\n")
        << u"\u3042\n"_s + Escaped(0xFF) + Escaped(0xA4) + u"\n\u3044\n"_s;
}

// Read in the charset, every byte the charset does not take is kept as its escape, one each,
// and written back as it was.
void TestDocuments::charsetKeepsBytesItCannotRead()
{
    QFETCH(QByteArray, charset);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const QString read = TCharsetCodec::Decode(bytes, charset);
    QCOMPARE(read, text);
    QCOMPARE(TCharsetCodec::Encode(read, charset).toHex(' '), bytes.toHex(' '));
}

void TestDocuments::charsetWritesWhatItCannotHold()
{
    // Latin-1 by any of its names writes the SUB control, as the code page and KOI8-R do.
    const QString text = u"A\u0100"_s + QChar(char16_t(0xD83D));
    for (const char* name : {"windows-1252", "latin1", "ISO-8859-1", "l1", "KOI8-R"})
        QCOMPARE(TCharsetCodec::Encode(text, name).toHex(' '), QByteArray("41 1a 1a"));
    // A high surrogate at the very end is no character the charset holds either.
    QCOMPARE(TCharsetCodec::Encode(u"\u65E5"_s + QChar(char16_t(0xD83D)), "EUC-JP").toHex(' '),
             QByteArray("c6 fc f4 fe"));
    // Names that reach no charset a file can be in: Qt's name for the system's encoding, and
    // a converter's options after a comma.
    for (const char* name : {"Locale", "windows-1252,swaplfnl", "", "CHARSET"}) {
        QVERIFY2(!TCharsetCodec::IsAsciiCompatible(name), name);
        QVERIFY_THROWS_EXCEPTION(EQuillbridgeError, TCharsetCodec::Decode("a", name));
    }
    // A charset with shift states is left in ASCII at the end.
    QCOMPARE(TCharsetCodec::Encode(u"\u65E5"_s, "ISO-2022-JP").toHex(' '),
             QByteArray("1b 24 42 46 7c 1b 28 42"));
    QVERIFY(TCharsetCodec::IsAsciiCompatible("ISO-2022-JP"));
    QVERIFY(!TCharsetCodec::IsAsciiCompatible("UTF-16"));
}
