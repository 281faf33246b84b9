// SPDX-License-Identifier: GPL-3.0-or-later
// The destination language: --to, or else the language that SOURCE's header names; a template
// names none and is translated into the language --to gives.

#include "BatchTest.h"

#include <QProcess>

namespace {

QByteArray CatalogueIn(const QByteArray& language)
{
    return "msgid \"\"\n"
           "msgstr \"\"\n"
           "\"Language: " +
           language +
           "\\n\"\n"
           "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
           "\n"
           "msgid \"Open the file.\"\n"
           "msgstr \"\"\n";
}

} // namespace

void TBatchTest::destinationLanguage_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("source"); // a file of tests/data, or empty for catalogue
    QTest::addColumn<QByteArray>("catalogue");
    QTest::addColumn<QByteArray>("languages");
    QTest::addColumn<QByteArray>("header"); // the destination's Language field

    QTest::newRow("the header's language")
        << QStringList() << QString() << CatalogueIn("de") << QByteArray("en|de")
        << QByteArray("\"Language: de\\n\"");
    QTest::newRow("the header's language by the page's code")
        << QStringList() << QString() << CatalogueIn("he") << QByteArray("en|iw")
        << QByteArray("\"Language: he\\n\"");
    QTest::newRow("a country the table does not list")
        << QStringList() << QString() << CatalogueIn("pt_BR") << QByteArray("en|pt")
        << QByteArray("\"Language: pt\\n\"");
    QTest::newRow("--to before the header")
        << QStringList{u"--to"_s, u"Spanish"_s} << QString() << CatalogueIn("de")
        << QByteArray("en|es") << QByteArray("\"Language: es\\n\"");
    QTest::newRow("a template") << QStringList{u"--to"_s, u"ru"_s} << u"greetings.pot"_s
                                << QByteArray() << QByteArray("en|ru")
                                << QByteArray("\"Language: ru\\n\"");
    // Any of a language's names, in any case, as gettext's tools and the page spell them.
    const struct
    {
        const char* given;
        const char* pair;
        const char* field;
    } names[] = {
        {"pt_BR", "en|pt", "pt"}, {"zh_CN", "en|zh-CN", "zh_CN"}, {"ZH-cn", "en|zh-CN", "zh_CN"},
        {"he", "en|iw", "he"},    {"iw", "en|iw", "he"},          {"nb", "en|no", "nb"},
        {"nb_NO", "en|no", "nb"}, {"hebrew", "en|iw", "he"},      {"de_DE.UTF-8", "en|de", "de"}};
    for (const auto& name : names)
        QTest::addRow("--to %s", name.given)
            << QStringList{u"--to"_s, QString::fromLatin1(name.given)} << QString()
            << CatalogueIn("fr") << QByteArray(name.pair)
            << "\"Language: " + QByteArray(name.field) + "\\n\"";
    QTest::newRow("--from by gettext's code")
        << QStringList{u"--from"_s, u"nb"_s, u"--to"_s, u"German"_s} << QString()
        << CatalogueIn("fr") << QByteArray("no|de") << QByteArray("\"Language: de\\n\"");
}

void TBatchTest::destinationLanguage()
{
    QFETCH(QStringList, options);
    QFETCH(QString, source);
    QFETCH(QByteArray, catalogue);
    QFETCH(QByteArray, languages);
    QFETCH(QByteArray, header);

    QString sourceFile = QStringLiteral(QB_TEST_DATA_DIR "/") + source;
    if (source.isEmpty()) {
        sourceFile = FDirectory.filePath(u"language-source.po"_s);
        WriteFile(sourceFile, catalogue);
    }
    const QString destinationFile = FDirectory.filePath(u"language-destination.po"_s);
    QFile::remove(destinationFile);
    TScriptedHttpServer server(
        [](const QByteArray& request, int) { return CapitalsPage(request); });

    TBatch batch(server, options + QStringList{sourceFile, destinationFile});
    QVERIFY(batch.Finish());

    const QByteArray errors = batch.Process.readAllStandardError();
    QVERIFY2(batch.Process.exitCode() == 0, errors.constData());
    QVERIFY(server.RequestCount() > 0);
    for (const QByteArray& request : server.Requests())
        QCOMPARE(LanguagePair(request), languages);
    const QList<QByteArray> lines = ReadFile(destinationFile).split('\n');
    QVERIFY2(lines.contains(header + '\r'), ReadFile(destinationFile).constData());
    QVERIFY(lines.contains("msgstr \"OPEN THE FILE.\"\r"));
}
