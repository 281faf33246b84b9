// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeLibreTranslate.h"
#include "ServiceClient.h"
#include "ServiceProcess.h"

#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

// Every page names the engine that made it and why, and the program's own client still reads
// the translation out of it.
class TEngineMarkTest : public QObject
{
    Q_OBJECT

private slots:
    void pageNamesItsEngine_data();
    void pageNamesItsEngine();
};

void TEngineMarkTest::pageNamesItsEngine_data()
{
    QTest::addColumn<QString>("engine"); // "libretranslate" runs against the fake server
    QTest::addColumn<QByteArray>("langpair");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("translation");

    // The pseudo engine's mark gives a different reason when it was chosen by --engine than when
    // auto falls back to it, as in the row for en|af below.
    QTest::newRow("pseudo") << u"pseudo"_s << "en|af"_ba << u"pseudo; set by --engine for en|af"_s
                            << u"⟦Ĥéļļö ŵöŕļđ ····⟧"_s;
    QTest::newRow("apertium") << u"apertium"_s << "en|es"_ba << u"apertium; offline pair en|es"_s
                              << u"Hola Mundo"_s;
    QTest::newRow("auto, offline pair")
        << u"auto"_s << "en|es"_ba << u"apertium; offline pair en|es"_s << u"Hola Mundo"_s;
    QTest::newRow("auto, no offline pair")
        << u"auto"_s << "en|af"_ba << u"pseudo; no offline pair for en|af"_s
        << u"⟦Ĥéļļö ŵöŕļđ ····⟧"_s;
    QTest::newRow("libretranslate")
        << u"libretranslate"_s << "en|es"_ba << u"libretranslate; set by --engine for en|es"_s
        << u"Hola <mundo> & \"all\""_s;
}

void TEngineMarkTest::pageNamesItsEngine()
{
    QFETCH(QString, engine);
    QFETCH(QByteArray, langpair);
    QFETCH(QString, mark);
    QFETCH(QString, translation);

    // Runs in every row, though only the libretranslate row sends requests to it. It is declared
    // before the service and so outlives it.
    TFakeLibreTranslate upstream;
    // Angle brackets, an ampersand and quotes would break the page if they were not escaped, so
    // they test the way into the page and back out through DecodeTranslationPage.
    upstream.Script(200, R"({"translatedText":"Hola <mundo> & \"all\""})");
    if (engine == u"libretranslate")
        engine += u"=http://127.0.0.1:%1"_s.arg(upstream.Port());
    TServiceProcess service({u"--engine"_s, engine});
    QString why;
    QVERIFY2(service.Start(why), qPrintable(why));

    const TRawAnswer answer =
        SendRawGet(service.Port(), "/translate_t?text=Hello+world&langpair=" + langpair);
    QCOMPARE(answer.Status, 200);
    const QString page = QString::fromUtf8(answer.Body);
    // The mark has to lie inside the head. The dot must match line breaks too, since the head may
    // span several lines.
    static const QRegularExpression meta(
        uR"re(<head>.*<meta name="translation-engine" content="([^"<>]*)">.*</head>)re"_s,
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch found = meta.match(page);
    QVERIFY2(found.hasMatch(), answer.Body.constData());
    QCOMPARE(found.captured(1), mark);
    // The expression would also match a page with two marks, so they are counted separately.
    QCOMPARE(page.count(u"translation-engine"_s), 1);

    QString decoded;
    QVERIFY(DecodeTranslationPage(answer.Body, decoded));
    QCOMPARE(decoded, translation);
    // The rest of the page is the page without the mark.
    QString unmarked = page;
    // Only the page's beginning is compared, up to the quote that opens the translated text; the
    // text itself was checked above.
    unmarked.remove(
        QRegularExpression(uR"re(<meta name="translation-engine" content="[^"<>]*">)re"_s));
    QVERIFY2(unmarked.startsWith(u"<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                                 "<title>Translation</title></head>\n<body><script>\n"
                                 "var TRANSLATED_TEXT='"_s),
             qPrintable(unmarked));
}

int RunEngineMarkTests(int argc, char** argv)
{
    TEngineMarkTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_enginemark.moc"
