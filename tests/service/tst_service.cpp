// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeLibreTranslate.h"
#include "ServiceClient.h"
#include "ServiceProcess.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <signal.h>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

// End to end over loopback: the real quillbridge-service binary, asked as the program asks.
class TServiceTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void pseudoRoundTrip_data();
    void pseudoRoundTrip();
    void acceptedQueryForms_data();
    void acceptedQueryForms();
    void refusedRequests_data();
    void refusedRequests();
    void parallelClients();

    void apertiumTranslatesEnglishToSpanish();
    void apertiumRefusesPairNotInstalled();
    void autoRoutesByInstalledPairs();

    void libreTranslateForwarding_data();
    void libreTranslateForwarding();
    void libreTranslateUnreachable();
    void helpNamesTheKeyVariableButNeverTheKey();

    void batchThroughServiceGivesValidCatalogue();

private:
    std::unique_ptr<TServiceProcess> FPseudo; // --engine pseudo --max-text 200
};

namespace {
constexpr char SecretKey[] = "sk-test-7f3a9c0e-do-not-log";

bool ApertiumInstalled()
{
    return !QStandardPaths::findExecutable(u"apertium"_s).isEmpty();
}
} // namespace

void TServiceTest::initTestCase()
{
    FPseudo = std::make_unique<TServiceProcess>(
        QStringList{u"--engine"_s, u"pseudo"_s, u"--max-text"_s, u"200"_s});
    QString why;
    QVERIFY2(FPseudo->Start(why), qPrintable(why));
}

void TServiceTest::cleanupTestCase()
{
    QVERIFY(FPseudo->Stop(SIGTERM, 10000));
    QCOMPARE(FPseudo->ExitCode(), 0);
}

// Punctuation, symbols and characters beyond ASCII pass the pseudo engine unchanged, so what
// comes back shows the page's escaping: every character the client decodes must be exact.
void TServiceTest::pseudoRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("apostrophe") << u"it's"_s << u"⟦îţ'š ··⟧"_s;
    QTest::newRow("apostrophes only") << u"''"_s << u"⟦'' ·⟧"_s;
    QTest::newRow("double quotes") << u"say \"hi\""_s << u"⟦šåý \"ĥî\" ···⟧"_s;
    QTest::newRow("escaped backslash") << u"C:\\\\dir"_s << u"⟦Ç:\\\\đîŕ ···⟧"_s;
    QTest::newRow("lone backslash at the end") << u"a\\"_s << u"⟦å\\ ·⟧"_s;
    QTest::newRow("ampersand") << u"Tom & Jerry"_s << u"⟦Ţöɱ & Ĵéŕŕý ····⟧"_s;
    QTest::newRow("less and greater") << u"a < b > c"_s << u"⟦å < ƀ > ç ···⟧"_s;
    QTest::newRow("final newline escape") << u"Done\\n"_s << u"⟦Đöñé ··⟧\\n"_s;
    QTest::newRow("leading newline escape") << u"\\nDone"_s << u"\\n⟦Đöñé ··⟧"_s;
    QTest::newRow("real line feed and tab") << u"one\ntwo\tx"_s << u"⟦öñé\nţŵö\tẋ ···⟧"_s;
    QTest::newRow("control character") << u"a\u0001b"_s << u"⟦å\u0001ƀ ·⟧"_s;
    QTest::newRow("non-ASCII letters") << u"café Ünïcode"_s << u"⟦çåƒé Üñïçöđé ····⟧"_s;
    QTest::newRow("U+1F600") << u"smile 😀"_s << u"⟦šɱîļé 😀 ···⟧"_s;
    QTest::newRow("reference-like text") << u"&#39;s &quot;"_s << u"⟦&#39;š &quot; ·····⟧"_s;
    QTest::newRow("escape-like text") << u"l\\x26#39;homme"_s << u"⟦ļ\\x26#39;ĥöɱɱé ·····⟧"_s;
    QTest::newRow("script end") << u"</script>'"_s << u"⟦</script>' ····⟧"_s;
    // Placeholders and tokens survive, letters around them change.
    QTest::newRow("printf and final full stop")
        << u"Saved %d files."_s << u"⟦Šåṽéđ %d ƒîļéš ·····⟧."_s;
    QTest::newRow("printf forms") << u"%1$s and %%, {0} {name} [1]"_s
                                  << u"⟦%1$s åñđ %%, {0} {name} ·········⟧ [1]"_s;
    QTest::newRow("bracketed character") << u"[']"_s << u"[⟦' ·⟧]"_s;
    QTest::newRow("tokens at both ends") << u"[1] of [2]."_s << u"[1] ⟦öƒ ····⟧ [2]."_s;
    QTest::newRow("precision and Qt placeholder")
        << u"%5.1f%% of %1"_s << u"⟦%5.1f%% öƒ %1 ·····⟧"_s;
    QTest::newRow("not a conversion") << u"50% off"_s << u"⟦50% öƒƒ ···⟧"_s;
    QTest::newRow("markup and entity")
        << u"<b>Bold</b> &amp; more"_s << u"⟦<b>Ɓöļđ</b> &amp; ɱöŕé ········⟧"_s;
    QTest::newRow("PO escapes") << u"Say \\\"yes\\\"\\tnow"_s
                                << u"⟦Šåý \\\"ýéš\\\"\\tñöŵ ······⟧"_s;
    QTest::newRow("question and newline") << u"Continue?\\n"_s << u"⟦Çöñţîñûé ····⟧?\\n"_s;
}

void TServiceTest::pseudoRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QString translation;
    QString why;
    QVERIFY2(ClientTranslate(FPseudo->HostAndPort(), text, "en", "af", translation, why),
             qPrintable(why));
    QCOMPARE(translation, expected);
}

// What the program sends (the full form, the bar raw) and what other clients may send.
void TServiceTest::acceptedQueryForms_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QString>("expected");

    QTest::newRow("program's form")
        << "/translate_t?text=Hello+world&hl=en&ie=UTF8&oe=UTF8&submit=Translate&langpair=en|de"_ba
        << u"⟦Ĥéļļö ŵöŕļđ ····⟧"_s;
    QTest::newRow("bar percent-encoded")
        << "/translate_t?langpair=en%7Cde&text=Hi"_ba << u"⟦Ĥî ·⟧"_s;
    QTest::newRow("code in other case")
        << "/translate_t?text=Hi&langpair=EN|zh-cn"_ba << u"⟦Ĥî ·⟧"_s;
    QTest::newRow("same language") << "/translate_t?text=Hi&langpair=en|en"_ba << u"⟦Ĥî ·⟧"_s;
    QTest::newRow("encoded equals and ampersand")
        << "/translate_t?text=a%3Db%26c&langpair=en|de"_ba << u"⟦å=ƀ&ç ··⟧"_s;
}

void TServiceTest::acceptedQueryForms()
{
    QFETCH(QByteArray, target);
    QFETCH(QString, expected);
    const TRawAnswer answer = SendRawGet(FPseudo->Port(), target);
    QCOMPARE(answer.Status, 200);
    QString translation;
    QVERIFY(DecodeTranslationPage(answer.Body, translation));
    QCOMPARE(translation, expected);
}

void TServiceTest::refusedRequests_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("reason");

    QTest::newRow("no text") << "/translate_t?langpair=en|af"_ba << 400 << u"no text"_s;
    QTest::newRow("no langpair") << "/translate_t?text=Hi"_ba << 400 << u"no langpair"_s;
    QTest::newRow("empty text") << "/translate_t?text=&langpair=en|af"_ba << 400 << u"empty"_s;
    QTest::newRow("text twice") << "/translate_t?text=a&text=b&langpair=en|af"_ba << 400
                                << u"twice"_s;
    QTest::newRow("langpair without bar")
        << "/translate_t?text=Hi&langpair=enaf"_ba << 400 << u"source|destination"_s;
    QTest::newRow("three codes") << "/translate_t?text=Hi&langpair=en|af|de"_ba << 400
                                 << u"source|destination"_s;
    QTest::newRow("unknown code") << "/translate_t?text=Hi&langpair=en|xx"_ba << 400
                                  << u"unknown destination language"_s;
    QTest::newRow("truncated percent")
        << "/translate_t?text=Hi%4&langpair=en|af"_ba << 400 << u"percent-encoding"_s;
    QTest::newRow("percent without hex")
        << "/translate_t?text=%G1&langpair=en|af"_ba << 400 << u"percent-encoding"_s;
    QTest::newRow("invalid UTF-8")
        << "/translate_t?text=%C3%28&langpair=en|af"_ba << 400 << u"UTF-8"_s;
    QTest::newRow("lone byte E9") << "/translate_t?text=caf%E9&langpair=en|af"_ba << 400
                                  << u"UTF-8"_s;
    QTest::newRow("zero byte") << "/translate_t?text=a%00b&langpair=en|af"_ba << 400 << u"zero"_s;
    QTest::newRow("text over the limit")
        << "/translate_t?langpair=en|af&text="_ba + QByteArray(201, 'a') << 413
        << u"limit is 200"_s;
    QTest::newRow("encoded text over the limit")
        << "/translate_t?langpair=en|af&text="_ba + QByteArray("%C3%A9").repeated(101) << 413
        << u"202 bytes"_s;
    QTest::newRow("request line over 8192 bytes")
        << "/translate_t?langpair=en|af&text="_ba + QByteArray(9000, 'a') << 414 << u"8192"_s;
    QTest::newRow("unknown path") << "/translate?text=Hi&langpair=en|af"_ba << 404
                                  << u"GET /translate_t"_s;
    QTest::newRow("line break in the path")
        << "/translate_t%0Aforged"_ba << 404 << u"GET /translate_t"_s;
}

void TServiceTest::refusedRequests()
{
    QFETCH(QByteArray, target);
    QFETCH(int, status);
    QFETCH(QString, reason);

    const TRawAnswer answer = SendRawGet(FPseudo->Port(), target);
    QCOMPARE(answer.Status, status);
    QVERIFY2(QString::fromUtf8(answer.Body).contains(reason), answer.Body.constData());
    QVERIFY(!answer.Body.contains("TRANSLATED_TEXT"));
    QVERIFY2(!FPseudo->Log().contains(u"\nforged"_s), qPrintable(FPseudo->Log()));
    QVERIFY2(FPseudo->WaitForLog(u"-> %1 "_s.arg(status) + QString::fromUtf8(answer.Body).trimmed(),
                                 5000),
             qPrintable(FPseudo->Log()));

    // The refusal did not hurt the service.
    QString translation;
    QString why;
    QVERIFY2(ClientTranslate(FPseudo->HostAndPort(), u"Hi"_s, "en", "af", translation, why),
             qPrintable(why));
    QCOMPARE(translation, u"⟦Ĥî ·⟧"_s);
}

void TServiceTest::parallelClients()
{
    constexpr int Clients = 8;
    constexpr int RequestsEach = 5;
    std::vector<std::thread> threads;
    std::vector<QStringList> results(Clients);
    for (int c = 0; c < Clients; ++c)
        threads.emplace_back([&, c] {
            for (int r = 0; r < RequestsEach; ++r) {
                const QString text = u"client %1 request %2 it's"_s.arg(c).arg(r);
                QString translation;
                QString why;
                results[c] << (ClientTranslate(FPseudo->HostAndPort(), text, "en", "fr",
                                               translation, why)
                                   ? translation
                                   : u"failed: "_s + why);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int c = 0; c < Clients; ++c)
        for (int r = 0; r < RequestsEach; ++r)
            QCOMPARE(results[c][r], u"⟦çļîéñţ %1 ŕéǫûéšţ %2 îţ'š ········⟧"_s.arg(c).arg(r));
}

void TServiceTest::apertiumTranslatesEnglishToSpanish()
{
    QVERIFY2(ApertiumInstalled(), "apertium is not installed; scripts/setup installs apertium and "
                                  "apertium-eng-spa");
    TServiceProcess service({u"--engine"_s, u"apertium"_s});
    QString why;
    QVERIFY2(service.Start(why), qPrintable(why));
    QString translation;
    QVERIFY2(ClientTranslate(service.HostAndPort(), u"Hello world"_s, "en", "es", translation, why),
             qPrintable(why));
    QVERIFY2(translation.startsWith(u"Hola"_s), qPrintable(translation));
    QVERIFY2(translation.contains(u"mundo"_s, Qt::CaseInsensitive), qPrintable(translation));
    QVERIFY(!translation.endsWith(u'\n'));

    // Placeholders, escapes and an apostrophe go through Apertium and the page.
    QVERIFY2(ClientTranslate(service.HostAndPort(), u"The file %s doesn't exist.\\n"_s, "en", "es",
                             translation, why),
             qPrintable(why));
    QVERIFY2(translation.contains(u"%s"_s) && translation.endsWith(u"\\n"_s),
             qPrintable(translation));
    QVERIFY(service.WaitForLog(u"en|es -> 200 (apertium"_s, 5000));
}

void TServiceTest::apertiumRefusesPairNotInstalled()
{
    QVERIFY2(ApertiumInstalled(), "apertium is not installed; scripts/setup installs apertium and "
                                  "apertium-eng-spa");
    TServiceProcess service({u"--engine"_s, u"apertium"_s});
    QString why;
    QVERIFY2(service.Start(why), qPrintable(why));
    const TRawAnswer answer = SendRawGet(service.Port(), "/translate_t?text=Hello&langpair=en|de");
    QCOMPARE(answer.Status, 400);
    QVERIFY2(answer.Body.contains("en|de is not offered by apertium"), answer.Body.constData());
    QVERIFY(service.WaitForLog(u"en|de -> 400"_s, 5000));
}

void TServiceTest::autoRoutesByInstalledPairs()
{
    QVERIFY2(ApertiumInstalled(), "apertium is not installed; scripts/setup installs apertium and "
                                  "apertium-eng-spa");
    TServiceProcess service({u"--engine"_s, u"auto"_s});
    QString why;
    QVERIFY2(service.Start(why), qPrintable(why));
    QVERIFY(service.Log().contains(u"en|es"_s));
    QString translation;
    QVERIFY2(ClientTranslate(service.HostAndPort(), u"Hello world"_s, "en", "es", translation, why),
             qPrintable(why));
    QVERIFY2(translation.startsWith(u"Hola"_s), qPrintable(translation));
    QVERIFY2(ClientTranslate(service.HostAndPort(), u"Hello world"_s, "en", "af", translation, why),
             qPrintable(why));
    QCOMPARE(translation, u"⟦Ĥéļļö ŵöŕļđ ····⟧"_s);
}

void TServiceTest::libreTranslateForwarding_data()
{
    QTest::addColumn<QByteArray>("langpair");
    QTest::addColumn<int>("upstreamStatus");
    QTest::addColumn<QByteArray>("upstreamBody");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("expected"); // the translation, or a part of the reason
    QTest::addColumn<QByteArray>("sentSource");
    QTest::addColumn<QByteArray>("sentTarget");

    QTest::newRow("translation") << "en|es"_ba << 200
                                 << R"({"translatedText":"Hola l'\"mundo\" \\ & <b>"})"_ba << 200
                                 << u"Hola l'\"mundo\" \\ & <b>"_s << "en"_ba
                                 << "es"_ba;
    QTest::newRow("codes spelled as LibreTranslate does")
        << "iw|zh-CN"_ba << 200 << R"({"translatedText":"你好"})"_ba << 200 << u"你好"_s << "he"_ba
        << "zh"_ba;
    QTest::newRow("Javanese") << "jw|en"_ba << 200 << R"({"translatedText":"Hi"})"_ba << 200
                              << u"Hi"_s << "jv"_ba
                              << "en"_ba;
    QTest::newRow("language not supported")
        << "en|cy"_ba << 400 << R"({"error":"cy is not supported"})"_ba << 400
        << u"cy is not supported"_s << "en"_ba
        << "cy"_ba;
    QTest::newRow("key refused") << "en|es"_ba << 403
                                 << R"({"error":"Invalid API key sk-test-7f3a9c0e-do-not-log"})"_ba
                                 << 502 << u"refused the API key"_s << "en"_ba
                                 << "es"_ba;
    QTest::newRow("rate limit") << "en|es"_ba << 429 << R"({"error":"Too many requests"})"_ba << 503
                                << u"Too many requests"_s << "en"_ba
                                << "es"_ba;
    QTest::newRow("server error") << "en|es"_ba << 500 << R"({"error":"model crashed"})"_ba << 502
                                  << u"model crashed"_s << "en"_ba
                                  << "es"_ba;
    QTest::newRow("not JSON") << "en|es"_ba << 200 << "<html>proxy</html>"_ba << 502
                              << u"no translatedText"_s << "en"_ba
                              << "es"_ba;
    QTest::newRow("empty translation") << "en|es"_ba << 200 << R"({"translatedText":""})"_ba << 502
                                       << u"empty translation"_s << "en"_ba
                                       << "es"_ba;
}

void TServiceTest::libreTranslateForwarding()
{
    QFETCH(QByteArray, langpair);
    QFETCH(int, upstreamStatus);
    QFETCH(QByteArray, upstreamBody);
    QFETCH(int, status);
    QFETCH(QString, expected);
    QFETCH(QByteArray, sentSource);
    QFETCH(QByteArray, sentTarget);

    TFakeLibreTranslate upstream;
    upstream.Script(upstreamStatus, upstreamBody);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QUILLBRIDGE_LIBRETRANSLATE_KEY"_s, QString::fromLatin1(SecretKey));
    TServiceProcess service(
        {u"--engine"_s, u"libretranslate=http://127.0.0.1:%1"_s.arg(upstream.Port())}, environment);
    QString why;
    QVERIFY2(service.Start(why), qPrintable(why));

    const TRawAnswer answer =
        SendRawGet(service.Port(), "/translate_t?text=Hello+world&langpair="_ba + langpair);
    QCOMPARE(answer.Status, status);
    if (status == 200) {
        QString translation;
        QVERIFY(DecodeTranslationPage(answer.Body, translation));
        QCOMPARE(translation, expected);
    } else {
        QVERIFY2(QString::fromUtf8(answer.Body).contains(expected), answer.Body.constData());
    }

    QCOMPARE(upstream.Requests().size(), 1);
    const QJsonObject sent = QJsonDocument::fromJson(upstream.Requests().first()).object();
    QCOMPARE(sent.value(u"q"_s).toString(), u"Hello world"_s);
    QCOMPARE(sent.value(u"source"_s).toString().toLatin1(), sentSource);
    QCOMPARE(sent.value(u"target"_s).toString().toLatin1(), sentTarget);
    QCOMPARE(sent.value(u"format"_s).toString(), u"text"_s);
    QCOMPARE(sent.value(u"api_key"_s).toString(), QString::fromLatin1(SecretKey));

    QVERIFY(service.WaitForLog(u"-> %1"_s.arg(status), 5000));
    QVERIFY(service.Stop(SIGTERM, 10000));
    QVERIFY2(!service.Log().contains(QString::fromLatin1(SecretKey)), qPrintable(service.Log()));
    QVERIFY(!answer.Body.contains(SecretKey));
}

void TServiceTest::libreTranslateUnreachable()
{
    int closedPort = 0;
    {
        TFakeLibreTranslate gone;
        closedPort = gone.Port();
    }
    TServiceProcess service(
        {u"--engine"_s, u"libretranslate=http://127.0.0.1:%1/"_s.arg(closedPort)});
    QString why;
    QVERIFY2(service.Start(why), qPrintable(why));
    const TRawAnswer answer = SendRawGet(service.Port(), "/translate_t?text=Hello&langpair=en|es");
    QCOMPARE(answer.Status, 502);
    QVERIFY2(answer.Body.contains("not reachable"), answer.Body.constData());
}

void TServiceTest::helpNamesTheKeyVariableButNeverTheKey()
{
    QProcess help;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QUILLBRIDGE_LIBRETRANSLATE_KEY"_s, QString::fromLatin1(SecretKey));
    help.setProcessEnvironment(environment);
    help.start(QStringLiteral(QB_BIN_DIR "/quillbridge-service"), {u"--help"_s});
    QVERIFY(help.waitForFinished(10000));
    QCOMPARE(help.exitCode(), 0);
    const QByteArray text = help.readAllStandardOutput() + help.readAllStandardError();
    for (const char* expected :
         {"--listen", "--engine", "pseudo", "apertium", "auto", "libretranslate=URL", "--max-text",
          "--timeout", "414", "413", "QUILLBRIDGE_LIBRETRANSLATE_KEY", "SIGTERM"})
        QVERIFY2(text.contains(expected), expected);
    QVERIFY(!text.contains(SecretKey));
}

void TServiceTest::batchThroughServiceGivesValidCatalogue()
{
    const QString batch = QStringLiteral(QB_BIN_DIR "/quillbridge-batch");
    QVERIFY2(QFile::exists(batch), "quillbridge-batch is not built");
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    const QString source = QStringLiteral(QB_TEST_DATA_DIR "/diffutils.untranslated.po");
    const QString destination = directory.filePath(u"diffutils.af.po"_s);

    TServiceProcess service({u"--engine"_s, u"pseudo"_s});
    QString why;
    QVERIFY2(service.Start(why), qPrintable(why));
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QUILLBRIDGE_SERVICE"_s, service.HostAndPort());
    run.setProcessEnvironment(environment);
    // Every request must succeed; a few attempts keep a fault from turning into endless retries.
    run.start(batch, {u"--from"_s, u"en"_s, u"--to"_s, u"af"_s, u"--attempts"_s, u"3"_s, source,
                      destination});
    QVERIFY(run.waitForFinished(200000));
    // Pseudo-localisation is no translation: every message is written, marked fuzzy, and the
    // batch says the catalogue is not translated.
    const QByteArray complaints = run.readAllStandardError();
    QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 2,
             complaints.constData());
    QVERIFY2(complaints.contains("258 pseudo-localised"), complaints.constData());

    QProcess check;
    check.start(u"msgfmt"_s, {u"-c"_s, u"--statistics"_s, u"-o"_s, u"/dev/null"_s, destination});
    QVERIFY(check.waitForFinished(60000));
    const QByteArray report = check.readAllStandardError();
    QVERIFY2(check.exitCode() == 0, report.constData());
    QVERIFY2(report.startsWith("0 translated messages, 258 fuzzy translations."),
             report.constData());

    QFile output(destination);
    QVERIFY(output.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(output.readAll());
    QCOMPARE(text.count(u"⟦"_s), 258);
}

int RunServiceTests(int argc, char** argv)
{
    TServiceTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_service.moc"
