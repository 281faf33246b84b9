// SPDX-License-Identifier: GPL-3.0-or-later
// The translation memory from the command line: --memory, --memory-only, --learn,
// --export-memory and the problems of a memory file.

#include "BatchTest.h"
#include "common/PostgresServer.h"
#include "memory/TeamMemory.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// Runs a gettext tool to its end; its standard output, or nullopt when it failed.
std::optional<QByteArray> RunGettextTool(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(QStandardPaths::findExecutable(tool), arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(tool), process.readAllStandardError().constData());
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

// The entries of an MO file as msgunfmt writes them, without the header: the catalogue's
// translations in one canonical form, whatever the PO text they were compiled from looked like.
QStringList CompiledEntries(const QString& moFile)
{
    const std::optional<QByteArray> text = RunGettextTool(u"msgunfmt"_s, {moFile});
    if (!text)
        return {u"<msgunfmt failed>"_s};
    QStringList entries = QString::fromUtf8(*text).split(u"\n\n"_s, Qt::SkipEmptyParts);
    entries.removeIf([](const QString& entry) { return entry.startsWith(u"msgid \"\"\n"_s); });
    return entries;
}

// The number of <tu> of a TMX 1.4 document, the texts of its <seg>, and whether it read as one.
struct TTmx
{
    bool Valid = false;
    int Units = 0;
    QStringList Segments;
};

TTmx ReadTmx(const QByteArray& bytes)
{
    TTmx tmx;
    QXmlStreamReader reader(bytes);
    bool root = true;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (root) {
            if (reader.name() != u"tmx" || reader.attributes().value(u"version"_s) != u"1.4")
                return tmx;
            root = false;
        } else if (reader.name() == u"tu") {
            ++tmx.Units;
        } else if (reader.name() == u"seg") {
            tmx.Segments << reader.readElementText(QXmlStreamReader::IncludeChildElements);
        }
    }
    tmx.Valid = !root && !reader.hasError();
    return tmx;
}

} // namespace

void TBatchTest::memoryOnlyFillsFromAnMo_data()
{
    QTest::addColumn<QStringList>("options");

    // The shield's placeholders are the run's own: the memory is looked up, and its
    // translations checked, in the message's terms.
    QTest::newRow("intelligent translation") << QStringList();
    QTest::newRow("--no-intelligent") << QStringList{u"--no-intelligent"_s};
}

// A compiled catalogue fills every message of the same catalogue's template with its human
// translation, and nothing is sent.
void TBatchTest::memoryOnlyFillsFromAnMo()
{
    QFETCH(QStringList, options);

    if (QStandardPaths::findExecutable(u"msgfmt"_s).isEmpty() ||
        QStandardPaths::findExecutable(u"msgunfmt"_s).isEmpty())
        QSKIP("msgfmt or msgunfmt is not installed");
    const QString mo = FDirectory.filePath(u"diffutils.es.mo"_s);
    QVERIFY(RunGettextTool(u"msgfmt"_s,
                           {u"-o"_s, mo, QStringLiteral(QB_TEST_DATA_DIR "/diffutils.es.po")}));
    const QString destination = FDirectory.filePath(u"memory-only.es.po"_s);
    TScriptedHttpServer server(
        [](const QByteArray& request, int) { return CapitalsPage(request); });

    TBatch batch(
        server, options + QStringList{u"--memory"_s, mo, u"--memory-only"_s, u"--to"_s, u"es"_s,
                                      QStringLiteral(QB_TEST_DATA_DIR "/diffutils.untranslated.po"),
                                      destination});
    QVERIFY(batch.Finish());

    const QString errors = QString::fromLocal8Bit(batch.Process.readAllStandardError());
    const QString summary = errors.trimmed().section(u'\n', -1);
    QCOMPARE(server.RequestCount(), 0);
    QVERIFY2(batch.Process.exitCode() == 0, qPrintable(summary));
    const QString compiled = FDirectory.filePath(u"memory-only.es.mo"_s);
    QVERIFY(RunGettextTool(u"msgfmt"_s, {u"-c"_s, u"-o"_s, compiled, destination}));
    QCOMPARE(CompiledEntries(compiled), CompiledEntries(mo));
    QVERIFY2(summary.contains(u"258 from memory (258 exact, 0 near)"_s), qPrintable(summary));
}

void TBatchTest::exportWritesTmx_data()
{
    QTest::addColumn<bool>("withRun");

    QTest::newRow("after a run") << true;
    QTest::newRow("alone") << false;
}

// The memory as TMX 1.4, one <tu> per message and translation, after a run or without one;
// the count said is the count written.
void TBatchTest::exportWritesTmx()
{
    QFETCH(bool, withRun);

    const QString memoryFile = QStringLiteral(QB_TEST_DATA_DIR "/diffutils.es.po");
    const QString tmx = FDirectory.filePath(u"export.tmx"_s);
    QFile::remove(tmx);
    const QString source = FDirectory.filePath(u"export-source.po"_s);
    WriteFile(source, Catalogue);
    TScriptedHttpServer server(
        [](const QByteArray& request, int) { return CapitalsPage(request); });
    QStringList arguments{u"--memory"_s, memoryFile, u"--to"_s, u"es"_s, u"--export-memory"_s, tmx};
    if (withRun)
        arguments << source << FDirectory.filePath(u"export-destination.po"_s);

    TBatch batch(server, arguments);
    QVERIFY(batch.Finish());

    const QString errors = QString::fromLocal8Bit(batch.Process.readAllStandardError());
    QVERIFY2(batch.Process.exitCode() == 0, qPrintable(errors));
    const TTmx written = ReadTmx(ReadFile(tmx));
    QVERIFY(written.Valid);
    QVERIFY2(written.Units >= 258, qPrintable(QString::number(written.Units)));
    QVERIFY2(errors.contains(u"quillbridge-batch: %1 translation unit(s) written to \"%2\"."_s
                                 .arg(written.Units)
                                 .arg(tmx)),
             qPrintable(errors));
    // A message of diffutils and its Spanish, each a <seg> of its own.
    QVERIFY(written.Segments.contains(u"Try '%s --help' for more information."_s));
    QVERIFY(written.Segments.contains(u"Pruebe '%s --help' para más información."_s));
}

void TBatchTest::learnTeachesTheNextRun_data()
{
    QTest::addColumn<bool>("learn");

    QTest::newRow("--learn") << true;
    QTest::newRow("without --learn") << false;
}

// What DEST holds of a translator's work with --learn (the translations SOURCE already had)
// fills the next run from memory alone; what the page made is not learned, and without --learn
// nothing is.
void TBatchTest::learnTeachesTheNextRun()
{
    QFETCH(bool, learn);

    const QString source = FDirectory.filePath(u"learn-source.po"_s);
    const QString first = FDirectory.filePath(u"learn-first.po"_s);
    const QString second = FDirectory.filePath(u"learn-second.po"_s);
    WriteFile(source, Catalogue);
    QFile::remove(second);
    TScriptedHttpServer server(
        [](const QByteArray& request, int) { return CapitalsPage(request); });
    QStringList arguments{u"--to"_s, u"af"_s, source, first};
    if (learn)
        arguments.prepend(u"--learn"_s);
    {
        TBatch batch(server, arguments);
        QVERIFY(batch.Finish());
        QCOMPARE(batch.Process.exitCode(), 0);
    }
    QCOMPARE(server.RequestCount(), 2);

    // The same catalogue without its translation.
    const QString untranslated = FDirectory.filePath(u"learn-untranslated.po"_s);
    WriteFile(untranslated, QByteArray(Catalogue).replace("msgstr \"Offen\"", "msgstr \"\""));
    TBatch batch(server, {u"--memory-only"_s, u"--to"_s, u"af"_s, untranslated, second});
    QVERIFY(batch.Finish());

    QCOMPARE(server.RequestCount(), 2);
    QCOMPARE(batch.Process.exitCode(), 2);
    QCOMPARE(RunTimeOf(ReadFile(second)), Translated("", learn ? "Offen" : "", ""));
}

void TBatchTest::badMemoryFileReported_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("not an MO file") << u"broken.mo"_s << QByteArray("just some text\n");
    QTest::newRow("TMX that is not XML") << u"broken.tmx"_s << QByteArray("<tmx version=\"1.4\"");
    QTest::newRow("TMX without a unit")
        << u"empty.tmx"_s
        << QByteArray("<?xml version=\"1.0\"?>\n<tmx version=\"1.4\"><header srclang=\"en\"/>"
                      "<body/></tmx>\n");
    QTest::newRow("PO with a syntax error")
        << u"broken.po"_s << QByteArray("msgid \"Hello %s\nmsgstr \"Hallo %s\"\n");
    QTest::newRow("missing file") << u"missing.po"_s << QByteArray();
}

// A memory file that cannot be used is named on standard error, as the batch's other complaints
// are, and the run goes on without it.
void TBatchTest::badMemoryFileReported()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);

    const QString memoryFile = FDirectory.filePath(name);
    QFile::remove(memoryFile);
    if (!bytes.isEmpty())
        WriteFile(memoryFile, bytes);
    const QString source = FDirectory.filePath(u"bad-memory-source.po"_s);
    const QString destination = FDirectory.filePath(u"bad-memory-destination.po"_s);
    WriteFile(source, Catalogue);
    TScriptedHttpServer server(
        [](const QByteArray& request, int) { return CapitalsPage(request); });

    TBatch batch(server, {u"--memory"_s, memoryFile, u"--to"_s, u"af"_s, source, destination});
    QVERIFY(batch.Finish());

    const QString errors = QString::fromLocal8Bit(batch.Process.readAllStandardError());
    QVERIFY2(batch.Process.exitCode() == 0, qPrintable(errors));
    QCOMPARE(RunTimeOf(ReadFile(destination)), Translated("HELLO %s", "Offen", "CAF\xC3\x89"));
    bool named = false;
    for (const QString& line : errors.split(u'\n'))
        named = named || (line.startsWith(u"quillbridge-batch: "_s) && line.contains(memoryFile));
    QVERIFY2(named, qPrintable(errors));
}

// A memory database that is damaged is set aside, said on standard error, and the run goes on
// with a new one.
void TBatchTest::damagedDatabaseSetAside()
{
    const QString database = FMemory->Path() + u"/quillbridge/memory.sqlite"_s;
    QVERIFY(QDir().mkpath(FMemory->Path() + u"/quillbridge"_s));
    WriteFile(database, QByteArray(4096, 'x'));
    const QString source = FDirectory.filePath(u"damaged-source.po"_s);
    const QString destination = FDirectory.filePath(u"damaged-destination.po"_s);
    WriteFile(source, Catalogue);
    TScriptedHttpServer server(
        [](const QByteArray& request, int) { return CapitalsPage(request); });

    TBatch batch(server, {u"--to"_s, u"af"_s, source, destination});
    QVERIFY(batch.Finish());

    const QString errors = QString::fromLocal8Bit(batch.Process.readAllStandardError());
    QVERIFY2(batch.Process.exitCode() == 0, qPrintable(errors));
    QCOMPARE(RunTimeOf(ReadFile(destination)), Translated("HELLO %s", "Offen", "CAF\xC3\x89"));
    QVERIFY2(errors.contains(u"quillbridge-batch: "_s + database) &&
                 errors.contains(database + u".corrupt"_s),
             qPrintable(errors));
    QVERIFY(QFile::exists(database + u".corrupt"_s));
}

void TBatchTest::systemCataloguesUnlessTurnedOff_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("filled");

    QTest::newRow("installed catalogues by default") << QStringList() << true;
    QTest::newRow("--no-system-memory") << QStringList{u"--no-system-memory"_s} << false;
}

// This machine's installed catalogues of the destination language are part of the memory
// unless --no-system-memory leaves them out.
void TBatchTest::systemCataloguesUnlessTurnedOff()
{
    QFETCH(QStringList, options);
    QFETCH(bool, filled);

    if (QStandardPaths::findExecutable(u"msgfmt"_s).isEmpty())
        QSKIP("msgfmt is not installed");
    const QString root = FDirectory.filePath(u"installed"_s);
    QVERIFY(QDir().mkpath(root + u"/de/LC_MESSAGES"_s));
    const QString catalogue = FDirectory.filePath(u"installed.de.po"_s);
    WriteFile(catalogue, "msgid \"\"\n"
                         "msgstr \"\"\n"
                         "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                         "\n"
                         "msgid \"Hello %s\"\n"
                         "msgstr \"Hallo %s\"\n");
    QVERIFY(RunGettextTool(u"msgfmt"_s,
                           {u"-o"_s, root + u"/de/LC_MESSAGES/greetings.mo"_s, catalogue}));
    const QByteArray saved = qgetenv("QUILLBRIDGE_SYSTEM_CATALOGUES");
    const auto restore = qScopeGuard([&] { qputenv("QUILLBRIDGE_SYSTEM_CATALOGUES", saved); });
    qputenv("QUILLBRIDGE_SYSTEM_CATALOGUES", QFile::encodeName(root));
    const QString source = FDirectory.filePath(u"installed-source.po"_s);
    const QString destination = FDirectory.filePath(u"installed-destination.po"_s);
    WriteFile(source, Catalogue);
    TScriptedHttpServer server(
        [](const QByteArray& request, int) { return CapitalsPage(request); });

    TBatch batch(
        server, options + QStringList{u"--memory-only"_s, u"--to"_s, u"de"_s, source, destination});
    QVERIFY(batch.Finish());

    QCOMPARE(server.RequestCount(), 0);
    QCOMPARE(RunTimeOf(ReadFile(destination)),
             Translated(filled ? "Hallo %s" : "", "Offen", "", "de"));
}

void TBatchTest::nearMatchThreshold_data()
{
    QTest::addColumn<QString>("percent");
    QTest::addColumn<bool>("filled");

    QTest::newRow("default 80") << QString() << true;
    QTest::newRow("90") << u"90"_s << true;
    QTest::newRow("100, exact matches only") << u"100"_s << false;
}

// A similar message of the memory fills one at or above --near-match percent, marked fuzzy
// with the msgid it was made from.
void TBatchTest::nearMatchThreshold()
{
    QFETCH(QString, percent);
    QFETCH(bool, filled);

    const QString memoryFile = FDirectory.filePath(u"near.de.po"_s);
    WriteFile(memoryFile, "msgid \"\"\n"
                          "msgstr \"\"\n"
                          "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                          "\n"
                          "msgid \"Print the whole page.\"\n"
                          "msgstr \"Die ganze Seite drucken.\"\n");
    const QString source = FDirectory.filePath(u"near-source.po"_s);
    const QString destination = FDirectory.filePath(u"near-destination.po"_s);
    WriteFile(source, "msgid \"Print the whole pages.\"\n"
                      "msgstr \"\"\n");
    TScriptedHttpServer server(
        [](const QByteArray& request, int) { return CapitalsPage(request); });
    QStringList arguments{u"--memory"_s, memoryFile, u"--memory-only"_s, u"--to"_s, u"de"_s};
    if (!percent.isEmpty())
        arguments << u"--near-match"_s << percent;

    TBatch batch(server, arguments + QStringList{source, destination});
    QVERIFY(batch.Finish());

    QCOMPARE(server.RequestCount(), 0);
    const QByteArray written = ReadFile(destination);
    const QByteArray near = "#, fuzzy\r\n"
                            "#| msgid \"Print the whole page.\"\r\n"
                            "msgid \"Print the whole pages.\"\r\n"
                            "msgstr \"Die ganze Seite drucken.\"\r\n";
    const QByteArray untranslated = "msgid \"Print the whole pages.\"\r\n"
                                    "msgstr \"\"\r\n";
    QVERIFY2(written.endsWith(filled ? near : untranslated), written.constData());
}

namespace {

// This machine's installed German catalogue under root, compiled by msgfmt: it holds the
// translation of Catalogue's "Hello %s".
bool InstallGreetings(const QString& root)
{
    if (!QDir().mkpath(root + u"/de/LC_MESSAGES"_s))
        return false;
    const QString catalogue = root + u"/greetings.de.po"_s;
    QFile file(catalogue);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("msgid \"\"\n"
               "msgstr \"\"\n"
               "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
               "\n"
               "msgid \"Hello %s\"\n"
               "msgstr \"Hallo %s\"\n");
    file.close();
    return RunGettextTool(u"msgfmt"_s,
                          {u"-o"_s, root + u"/de/LC_MESSAGES/greetings.mo"_s, catalogue})
        .has_value();
}

// A team memory URL that reaches no server: a socket folder where none listens.
QString UnreachableTeamMemory(const QTemporaryDir& folder)
{
    const QString sockets = folder.filePath(u"no-server"_s);
    QDir().mkpath(sockets);
    return u"postgresql://tester@/translations?host=%1"_s.arg(sockets);
}

} // namespace

void TBatchTest::unreachableTeamMemoryGoesOn_data()
{
    QTest::addColumn<QStringList>("options");

    QTest::newRow("a run") << QStringList();
    // Nothing to write into, nothing learned: said, and DEST written all the same.
    QTest::newRow("--learn") << QStringList{u"--learn"_s};
    // The file goes to the team memory, which cannot take it: the engine translates.
    QTest::newRow("--memory") << QStringList{u"--memory"_s,
                                             QStringLiteral(QB_TEST_DATA_DIR "/diffutils.es.po")};
}

// A team memory that cannot be reached is said on standard error and in the summary; the run
// goes on with this machine's memory (its installed catalogues) and the engine, and the exit
// status is that of what it translated.
void TBatchTest::unreachableTeamMemoryGoesOn()
{
    QFETCH(QStringList, options);

    if (QStandardPaths::findExecutable(u"msgfmt"_s).isEmpty())
        QSKIP("msgfmt is not installed");
    const QString root = FDirectory.filePath(u"team-installed"_s);
    QVERIFY(InstallGreetings(root));
    const QByteArray saved = qgetenv("QUILLBRIDGE_SYSTEM_CATALOGUES");
    const auto restore = qScopeGuard([&] { qputenv("QUILLBRIDGE_SYSTEM_CATALOGUES", saved); });
    qputenv("QUILLBRIDGE_SYSTEM_CATALOGUES", QFile::encodeName(root));
    const QString source = FDirectory.filePath(u"team-source.po"_s);
    const QString destination = FDirectory.filePath(u"team-destination.po"_s);
    WriteFile(source, Catalogue);
    QFile::remove(destination);
    TScriptedHttpServer server(
        [](const QByteArray& request, int) { return CapitalsPage(request); });

    TBatch batch(server,
                 options + QStringList{u"--memory-database"_s, UnreachableTeamMemory(FDirectory),
                                       u"--to"_s, u"de"_s, source, destination});
    QVERIFY(batch.Finish());

    const QString errors = QString::fromLocal8Bit(batch.Process.readAllStandardError());
    QVERIFY2(batch.Process.exitCode() == 0, qPrintable(errors));
    QCOMPARE(RunTimeOf(ReadFile(destination)),
             Translated("Hallo %s", "Offen", "CAF\xC3\x89", "de"));
    QCOMPARE(server.RequestCount(), 1);
    QVERIFY2(errors.contains(u"\nquillbridge-batch: team memory unreachable: "_s) ||
                 errors.startsWith(u"quillbridge-batch: team memory unreachable: "_s),
             qPrintable(errors));
    // The summary is the batch's last line (a sanitizer may add its own report below it).
    QString summary;
    for (const QString& line : errors.split(u'\n'))
        if (line.startsWith(u"quillbridge-batch: "_s))
            summary = line;
    QVERIFY2(summary.startsWith(u"quillbridge-batch: 2 translated: 1 from memory"_s) &&
                 summary.contains(u"; team memory unreachable: "_s),
             qPrintable(errors));
}

void TBatchTest::memoryDatabasePasswordRefused_data()
{
    QTest::addColumn<QString>("url");

    QTest::newRow("after the user") << u"postgresql://alice:s3cret@db.example:5432/tm"_s;
    QTest::newRow("as a parameter") << u"postgres://alice@db.example/tm?password=s3cret"_s;
    QTest::newRow("percent-encoded parameter")
        << u"postgresql://alice@db.example/tm?pass%77ord=s3cret"_s;
}

// A URL that holds a password is a usage error before anything is read or sent, and the
// password is printed nowhere.
void TBatchTest::memoryDatabasePasswordRefused()
{
    QFETCH(QString, url);

    const QString source = FDirectory.filePath(u"password-source.po"_s);
    const QString destination = FDirectory.filePath(u"password-destination.po"_s);
    WriteFile(source, Catalogue);
    QFile::remove(destination);
    TScriptedHttpServer server(
        [](const QByteArray& request, int) { return CapitalsPage(request); });

    TBatch batch(server, {u"--memory-database"_s, url, u"--to"_s, u"de"_s, source, destination});
    QVERIFY(batch.Finish());

    const QByteArray output =
        batch.Process.readAllStandardOutput() + batch.Process.readAllStandardError();
    QCOMPARE(batch.Process.exitCode(), 1);
    QVERIFY2(output.startsWith("quillbridge-batch: The team memory's URL must not hold a "
                               "password; libpq reads it from PGPASSFILE, ~/.pgpass or "
                               "PGPASSWORD.\nTry 'quillbridge-batch --help'"),
             output.constData());
    QVERIFY2(!output.contains("s3cret"), output.constData());
    QVERIFY(!QFile::exists(destination));
    QCOMPARE(server.RequestCount(), 0);
}

// Any other --memory-database is the memory file, in place of the default one: what --learn
// taught there fills a run pointed at it, and the default memory is never made.
void TBatchTest::memoryDatabaseFileInPlaceOfTheDefault()
{
    const QString folder = FDirectory.filePath(u"own-memory"_s);
    QVERIFY(QDir().mkpath(folder));
    const QString source = FDirectory.filePath(u"own-source.po"_s);
    const QString second = FDirectory.filePath(u"own-second.po"_s);
    WriteFile(source, Catalogue);
    TScriptedHttpServer server(
        [](const QByteArray& request, int) { return CapitalsPage(request); });
    {
        // Named relative to the batch's folder.
        TBatch batch(server,
                     {u"--learn"_s, u"--memory-database"_s, u"project.sqlite"_s, u"--to"_s, u"af"_s,
                      source, FDirectory.filePath(u"own-first.po"_s)},
                     folder);
        QVERIFY(batch.Finish());
        QCOMPARE(batch.Process.exitCode(), 0);
    }
    QVERIFY(QFile::exists(folder + u"/project.sqlite"_s));

    const QString untranslated = FDirectory.filePath(u"own-untranslated.po"_s);
    WriteFile(untranslated, QByteArray(Catalogue).replace("msgstr \"Offen\"", "msgstr \"\""));
    TBatch batch(server, {u"--memory-only"_s, u"--memory-database"_s, folder + u"/project.sqlite"_s,
                          u"--to"_s, u"af"_s, untranslated, second});
    QVERIFY(batch.Finish());

    QCOMPARE(batch.Process.exitCode(), 2);
    QCOMPARE(RunTimeOf(ReadFile(second)), Translated("", "Offen", ""));
    QVERIFY(!QFile::exists(FMemory->Path() + u"/quillbridge/memory.sqlite"_s));
}

// The team memory is one for every machine: what one batch --learns from its DEST fills a batch
// of another machine (another data folder, no installed catalogues). The installed catalogues
// stay in each machine's own memory: a run that learns nothing leaves the team memory empty.
void TBatchTest::teamMemorySharedBetweenMachines()
{
    if (QStandardPaths::findExecutable(u"msgfmt"_s).isEmpty())
        QSKIP("msgfmt is not installed");
    TPostgresServer postgres;
    QVERIFY2(postgres.Error().isEmpty(), qPrintable(postgres.Error()));
    const QString url = postgres.Url();
    const QString root = FDirectory.filePath(u"shared-installed"_s);
    QVERIFY(InstallGreetings(root));
    const QByteArray saved = qgetenv("QUILLBRIDGE_SYSTEM_CATALOGUES");
    const auto restore = qScopeGuard([&] { qputenv("QUILLBRIDGE_SYSTEM_CATALOGUES", saved); });
    qputenv("QUILLBRIDGE_SYSTEM_CATALOGUES", QFile::encodeName(root));
    const QString source = FDirectory.filePath(u"shared-source.po"_s);
    const QString first = FDirectory.filePath(u"shared-first.po"_s);
    WriteFile(source, Catalogue);
    TScriptedHttpServer server(
        [](const QByteArray& request, int) { return CapitalsPage(request); });
    const QByteArray translated = Translated("Hallo %s", "Offen", "CAF\xC3\x89", "de");

    for (const bool learn : {false, true}) {
        QStringList arguments{u"--memory-database"_s, url, u"--to"_s, u"de"_s, source, first};
        if (learn)
            arguments.prepend(u"--learn"_s);
        TBatch batch(server, arguments);
        QVERIFY(batch.Finish());
        const QString errors = QString::fromLocal8Bit(batch.Process.readAllStandardError());
        QVERIFY2(batch.Process.exitCode() == 0, qPrintable(errors));
        QVERIFY2(!errors.contains(u"team memory"_s), qPrintable(errors));
        QCOMPARE(RunTimeOf(ReadFile(first)), translated);
        // What the page made is not learned; the installed catalogue's translation, now DEST's,
        // and the one SOURCE had are.
        QCOMPARE(TTeamMemory(url).RecordCount(), learn ? 2 : 0);
    }
    QCOMPARE(server.RequestCount(), 2);

    const TFreshMemory otherMachine;
    qputenv("QUILLBRIDGE_SYSTEM_CATALOGUES", QFile::encodeName(FDirectory.filePath(u"none"_s)));
    const QString untranslated = FDirectory.filePath(u"shared-untranslated.po"_s);
    const QString second = FDirectory.filePath(u"shared-second.po"_s);
    WriteFile(untranslated, QByteArray(Catalogue).replace("msgstr \"Offen\"", "msgstr \"\""));
    TBatch batch(server, {u"--memory-only"_s, u"--memory-database"_s, url, u"--to"_s, u"de"_s,
                          untranslated, second});
    QVERIFY(batch.Finish());

    QCOMPARE(batch.Process.exitCode(), 2);
    QCOMPARE(server.RequestCount(), 2);
    QCOMPARE(RunTimeOf(ReadFile(second)), Translated("Hallo %s", "Offen", "", "de"));

    // A file one machine imports serves the next machine's runs, which name no file.
    const QString glossary = FDirectory.filePath(u"shared-glossary.po"_s);
    WriteFile(glossary, "msgid \"\"\nmsgstr \"\"\n\"Language: de\\n\"\n\"Content-Type: text/plain; "
                        "charset=UTF-8\\n\"\n\nmsgid \"caf\xC3\xA9\"\nmsgstr \"Kaffee\"\n");
    TBatch importing(server, {u"--memory-only"_s, u"--memory-database"_s, url, u"--memory"_s,
                              glossary, u"--to"_s, u"de"_s, untranslated, second});
    QVERIFY(importing.Finish());
    const TFreshMemory thirdMachine;
    TBatch third(server, {u"--memory-only"_s, u"--memory-database"_s, url, u"--to"_s, u"de"_s,
                          untranslated, second});
    QVERIFY(third.Finish());
    QCOMPARE(third.Process.exitCode(), 0);
    QCOMPARE(server.RequestCount(), 2);
    QCOMPARE(RunTimeOf(ReadFile(second)), Translated("Hallo %s", "Offen", "Kaffee", "de"));
}
