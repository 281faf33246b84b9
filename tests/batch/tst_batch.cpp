// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchTest.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

// Starts the batch executable as a separate process beside a scripted HTTP server and judges it
// from outside: by its exit status, its error text, the bytes of the destination and the requests
// that reached the server. A slot ending in _data builds a table, and the slot of the same name
// without the ending runs once for each row. Files go into FDirectory, which outlives the single
// test, so the tests keep to file names of their own and rewrite or remove them before a run. This
// slot comes before the tests, and when it fails Qt Test runs none of them.
void TBatchTest::initTestCase()
{
    // Without this check a program that was not built would show only as a failed wait in test
    // after test. The path is given as the message, so the log says where it was looked for.
    QVERIFY2(QFile::exists(Program), qPrintable(Program));
    QVERIFY(FDirectory.isValid());
}

void TBatchTest::writesTheTranslatedCatalogue_data()
{
    // Placed before the two file names on the command line. The test adds "--to af" when the row
    // has no --to.
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("source");
    // The texts the server must receive, in the order of the requests. By default there are two:
    // the header is not sent, and "&Open" has its translation "Offen" already.
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QByteArray>("languages");
    // Compared after RunTimeOf has put DATE for the time of the run, as that differs from run to
    // run.
    QTest::addColumn<QByteArray>("destination");

    const QByteArray withMark = "\xEF\xBB\xBF" + Catalogue;
    // The batch cannot ask before it replaces a translator's work: it keeps it by default.
    QTest::newRow("defaults") << QStringList() << Catalogue
                              << QStringList{u"Hello [1]."_s, u"caf\u00e9"_s} << QByteArray("en|af")
                              << Translated("HELLO %s", "Offen", "CAF\xC3\x89");
    // The third message is now sent as well. It goes as "Open." without its ampersand, so "OPEN"
    // takes the place of "Offen" with no ampersand either.
    QTest::newRow("translations replaced with --retranslate")
        << QStringList{u"--retranslate"_s} << Catalogue
        << QStringList{u"Hello [1]."_s, u"Open."_s, u"caf\u00e9"_s} << QByteArray("en|af")
        << Translated("HELLO %s", "OPEN", "CAF\xC3\x89");
    // The three bytes of the mark are not in the expected destination, which begins with msgid
    // like that of the row without a mark.
    QTest::newRow("UTF-8 source with mark")
        << QStringList() << withMark << QStringList{u"Hello [1]."_s, u"caf\u00e9"_s}
        << QByteArray("en|af") << Translated("HELLO %s", "Offen", "CAF\xC3\x89");
    // The header inside still says UTF-8 while the bytes are UTF-16, so this row also shows that
    // the byte-order mark wins over the charset named in the header.
    QTest::newRow("UTF-16 source")
        << QStringList{u"--skip-translated"_s} << Utf16LeWithMark(Catalogue)
        << QStringList{u"Hello [1]."_s, u"caf\u00e9"_s} << QByteArray("en|af")
        << Translated("HELLO %s", "Offen", "CAF\xC3\x89");
    // Read in the charset its header names (ISO-8859-2: B3 F3 64 BC is "łódź", where
    // Windows-1252 has "³ód¼"), written as UTF-8 with the header saying so.
    QByteArray latin2 = Catalogue;
    // Both replacements are needed: the first names the charset, the second puts bytes of that
    // charset into the last msgid, where the two UTF-8 bytes of the accented letter would be read
    // as two letters.
    latin2.replace("charset=UTF-8", "charset=ISO-8859-2")
        .replace("caf\xC3\xA9", "\xB3\xF3\x64\xBC");
    // Translated always writes the UTF-8 catalogue's last msgid, so it is replaced here by "łódź"
    // in UTF-8. The msgstr is the same word in capitals, which proves that the bytes were read as
    // letters and not just copied.
    QTest::newRow("ISO-8859-2 source")
        << QStringList{u"--skip-translated"_s} << latin2 << QStringList{u"Hello [1]."_s, u"łódź"_s}
        << QByteArray("en|af")
        << Translated("HELLO %s", "Offen", "\xC5\x81\xC3\x93\x44\xC5\xB9")
               .replace("msgid \"caf\xC3\xA9\"", "msgid \"\xC5\x82\xC3\xB3\x64\xC5\xBA\"");
    // With --no-intelligent the text goes out as it is, with no token and no added full stop, so
    // the capitals reach the directive and "%s" comes back as "%S". It is still written, since the
    // message has no c-format flag that would call for a format check. "GERMAN" shows that a
    // language's name is taken in capitals too, and ends as "de" in the request.
    QTest::newRow("every option") << QStringList{u"--from"_s,
                                                 u"GERMAN"_s,
                                                 u"--to"_s,
                                                 u"fr"_s,
                                                 u"--skip-translated"_s,
                                                 u"--no-intelligent"_s,
                                                 u"--attempts"_s,
                                                 u"3"_s}
                                  << Catalogue << QStringList{u"Hello %s"_s, u"caf\u00e9"_s}
                                  << QByteArray("de|fr")
                                  << Translated("HELLO %S", "Offen", "CAF\xC3\x89", "fr");
    // The option travels as the token [#1], which capitals leave alone, and comes back as
    // "--width=NUM". The final line break is not sent but added again afterwards.
    QTest::newRow("code kept by default")
        << QStringList() << CodeCatalogue << QStringList{u"Use [#1]."_s} << QByteArray("en|af")
        << CodeTranslated("USE --width=NUM\\n");
    // Without the shield the line break's escape is sent too, as a backslash and an n before the
    // added full stop. Capitals turn it into "\N", whose backslash is then doubled in the
    // destination.
    QTest::newRow("code sent with --no-keep-code")
        << QStringList{u"--no-keep-code"_s} << CodeCatalogue
        << QStringList{u"Use --width=NUM\\n."_s}
        << QByteArray("en|af")
        // The page's "\\N" is no PO escape; the message's final line break is put back.
        << CodeTranslated("USE --WIDTH=NUM\\\\N\\n");
    // 16 is the highest number taken; 17 is refused in errorsLeaveDestinationAlone. The texts are
    // listed in catalogue order here, and the test sorts both lists before comparing them.
    QTest::newRow("several requests at once")
        << QStringList{u"--jobs"_s, u"16"_s, u"--retranslate"_s} << Catalogue
        << QStringList{u"Hello [1]."_s, u"Open."_s, u"caf\u00e9"_s} << QByteArray("en|af")
        << Translated("HELLO %s", "OPEN", "CAF\xC3\x89");
}

void TBatchTest::writesTheTranslatedCatalogue()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, source);
    QFETCH(QStringList, sent);
    QFETCH(QByteArray, languages);
    QFETCH(QByteArray, destination);

    const QString sourceFile = FDirectory.filePath(u"source.po"_s);
    const QString destinationFile = FDirectory.filePath(u"translated.po"_s);
    WriteFile(sourceFile, source);
    // The name is the same for every row. Were the file of the row before left in place, a run
    // that wrote nothing could pass with it; once removed, ReadFile gives "<missing>".
    QFile::remove(destinationFile);
    TScriptedHttpServer server(
        [](const QByteArray& request, int) { return CapitalsPage(request); });

    // The catalogue's header names no language: a row without --to translates into Afrikaans.
    if (!options.contains(u"--to"_s))
        options << u"--to"_s << u"af"_s;
    // The server is made before the process and lives to the end of the slot, so its address is
    // known when the environment is set and its requests can be read after the process has ended.
    TBatch batch(server, options + QStringList{sourceFile, destinationFile});
    QVERIFY(batch.Finish());

    // Compared before the exit code, which means nothing after a crash.
    QCOMPARE(batch.Process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(batch.Process.exitCode(), 0);
    QCOMPARE(RunTimeOf(ReadFile(destinationFile)), destination);
    // The source must come through byte for byte, in its own charset and with its own line breaks.
    QCOMPARE(ReadFile(sourceFile), source);
    QStringList texts;
    for (const QByteArray& request : server.Requests()) {
        texts.append(RequestedText(request));
        // Checked for each request and not just the first, as a message sent with another pair
        // would be translated into the wrong language.
        QCOMPARE(LanguagePair(request), languages);
    }
    // Requests on the wire together arrive in any order.
    if (options.contains(u"--jobs"_s)) {
        // Sorting drops the order but keeps repeats, so a text sent twice still makes the lists
        // differ.
        texts.sort();
        sent.sort();
    }
    QCOMPARE(texts, sent);
}

void TBatchTest::catalogueInItsHeaderCharset_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QStringList>("lines"); // UTF-8 lines the destination must hold
    QTest::addColumn<QString>("language");  // the catalogue's, so that its forms are kept

    // Polish has three plural forms, so msgstr[2] is the last. It is kept as it stands because the
    // run is given the catalogue's own language as its destination.
    QTest::newRow("ISO-8859-2") << u"charset.iso-8859-2.po"_s
                                << QStringList{u"# Zażółć gęślą jaźń."_s, u"msgstr \"Zakończ\""_s,
                                               u"msgstr[2] \"Usunięto %d plików\""_s}
                                << u"pl"_s;
    QTest::newRow("KOI8-R") << u"charset.koi8-r.po"_s
                            << QStringList{u"# Съешь же ещё этих мягких французских булок."_s,
                                           u"msgstr \"Выход\""_s}
                            << u"ru"_s;
    QTest::newRow("EUC-JP") << u"charset.euc-jp.po"_s
                            << QStringList{u"# いろはにほへと　ちりぬるを。"_s,
                                           u"msgstr \"終了\""_s,
                                           u"msgstr[0] \"%d 個のファイルを削除しました\""_s}
                            << u"ja"_s;
}

// Catalogues in the charset their header names keep their text in the UTF-8 destination, whose
// header then says UTF-8.
void TBatchTest::catalogueInItsHeaderCharset()
{
    QFETCH(QString, fixture);
    QFETCH(QStringList, lines);
    QFETCH(QString, language);

    const QString sourceFile = QStringLiteral(QB_TEST_DATA_DIR "/") + fixture;
    const QString destinationFile = FDirectory.filePath(u"charset-translated.po"_s);
    // Removed for the same reason as in writesTheTranslatedCatalogue: the rows share this file
    // name.
    QFile::remove(destinationFile);
    TScriptedHttpServer server(
        [](const QByteArray& request, int) { return CapitalsPage(request); });
    TBatch batch(server,
                 {u"--skip-translated"_s, u"--to"_s, language, sourceFile, destinationFile});
    QVERIFY(batch.Finish());
    QCOMPARE(batch.Process.exitCode(), 0);

    // The destination has CRLF breaks. Splitting at the pair leaves no carriage return on the
    // lines, so they can be compared whole and not as parts of longer ones.
    const QStringList written = QString::fromUtf8(ReadFile(destinationFile)).split(u"\r\n"_s);
    // Two lines are expected of every fixture: the header's new charset, and a message that had no
    // translation. The capitals of the second show that a request was made and answered, so the
    // run did more than convert the file.
    lines << u"\"Content-Type: text/plain; charset=UTF-8\\n\""_s
          << u"msgstr \"OPEN THE FILE AGAIN\""_s;
    for (const QString& line : lines)
        QVERIFY2(written.contains(line), qPrintable(line));
}

// Each row holds a whole command line and a part of the message it must print. The file names made
// here have to match those that the test writes.
void TBatchTest::errorsLeaveDestinationAlone_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    const QString source = FDirectory.filePath(u"errors-source.po"_s);
    const QString destination = FDirectory.filePath(u"errors-destination.po"_s);
    const QString missing = FDirectory.filePath(u"missing.po"_s);
    QTest::newRow("missing source file") << QStringList{missing, destination} << missing;
    QTest::newRow("unknown destination language")
        << QStringList{u"--to"_s, u"Klingon"_s, source, destination} << u"Klingon"_s;
    // The misspelt name must bring a suggestion, while "Klingon" above need only be named.
    QTest::newRow("unknown language with close names")
        << QStringList{u"--to"_s, u"Portugese"_s, source, destination}
        << u"Unknown language \"Portugese\" (did you mean Portuguese?)"_s;
    QTest::newRow("unknown source language")
        << QStringList{u"--from"_s, u"xx"_s, source, destination} << u"\"xx\""_s;
    // With the next row this marks the range of --jobs from outside: 0 and 17 are refused, and the
    // number must be quoted in the message.
    QTest::newRow("no request at once")
        << QStringList{u"--jobs"_s, u"0"_s, source, destination} << u"\"0\""_s;
    QTest::newRow("more requests at once than allowed")
        << QStringList{u"--jobs"_s, u"17"_s, source, destination} << u"\"17\""_s;
    QTest::newRow("attempts not a number")
        << QStringList{u"--attempts"_s, u"many"_s, source, destination} << u"many"_s;
    QTest::newRow("attempts below 0")
        << QStringList{u"--attempts"_s, u"-1"_s, source, destination} << u"--attempts"_s;
    QTest::newRow("destination missing") << QStringList{source} << u"DEST.po"_s;
    QTest::newRow("-o beside DEST")
        << QStringList{u"-o"_s, destination, source, destination} << u"SOURCE.po alone with -o"_s;
    // Has --to because the catalogue names no language: without it the run could be refused for
    // that, and the missing folder would go untested.
    QTest::newRow("destination folder missing")
        << QStringList{u"--to"_s, u"af"_s, source, FDirectory.filePath(u"no folder/out.po"_s)}
        << u"Cannot create"_s;
    // A catalogue without a Language field, or a template, names no destination language.
    QTest::newRow("no destination language")
        << QStringList{source, destination}
        << u"quillbridge-batch: \"%1\" names no language of the table in its header's Language "
           "field: give the destination language with --to."_s.arg(source);
    const QString templateFile = QStringLiteral(QB_TEST_DATA_DIR "/greetings.pot");
    QTest::newRow("template without --to")
        << QStringList{templateFile, destination}
        << u"\"%1\" names no language of the table"_s.arg(templateFile);
    // The limits themselves, 0 and 100, are allowed. The rows take one value above, one below and
    // a fraction in between.
    QTest::newRow("near match above 100")
        << QStringList{u"--near-match"_s, u"101"_s, source, destination}
        << u"quillbridge-batch: --near-match needs a whole number from 0 to 100, not \"101\"."_s;
    QTest::newRow("near match below 0")
        << QStringList{u"--near-match"_s, u"-1"_s, source, destination} << u"not \"-1\""_s;
    QTest::newRow("near match not a whole number")
        << QStringList{u"--near-match"_s, u"80.5"_s, source, destination} << u"not \"80.5\""_s;
    QTest::newRow("memory export that cannot be created")
        << QStringList{u"--to"_s,
                       u"af"_s,
                       u"--export-memory"_s,
                       FDirectory.filePath(u"no folder/memory.tmx"_s),
                       source,
                       destination}
        << u"Cannot create"_s;
    // There is no SOURCE here whose header could name the language; the catalogue is passed as a
    // memory file instead.
    QTest::newRow("memory files to export without their language")
        << QStringList{u"--memory"_s, source, u"--export-memory"_s,
                       FDirectory.filePath(u"memory.tmx"_s)}
        << u"--memory without SOURCE needs --to"_s;
    QTest::newRow("unknown option") << QStringList{u"--fast"_s, source, destination} << u"fast"_s;
    QTest::newRow("skip and retranslate at once")
        << QStringList{u"--skip-translated"_s, u"--retranslate"_s, source, destination}
        << u"--skip-translated and --retranslate exclude each other"_s;
    // No PO text: nothing to translate, and a DEST that would only hold garbage.
    auto notPo = [&](const char* name, const QByteArray& bytes, const QString& why) {
        // The file is written while the table is built, before a row runs. The test rewrites only
        // errors-source.po and errors-destination.po, so these files are still there when their
        // rows come.
        const QString file = FDirectory.filePath(QString::fromLatin1(name) + u".po"_s);
        WriteFile(file, bytes);
        QTest::newRow(name) << QStringList{file, destination} << u"is no PO catalogue: "_s + why;
    };
    notPo("empty file", QByteArray(), u"it holds no msgid line"_s);
    // These bytes hold NULs and no msgid either. The expected reason is the NULs, so that check
    // has to come before the search for a msgid line.
    notPo("PNG picture", QByteArray::fromHex("89504e470d0a1a0a0000000d49484452"),
          u"it holds NUL bytes"_s);
    notPo("text without msgid", "Dear translator,\nnothing here.\n", u"it holds no msgid line"_s);
    // Here a msgid is present, yet the NULs before it decide. The length 13 is given because the
    // text would otherwise end at the first NUL, and the literal is split since the E would be
    // read as another hexadecimal digit of \x7f.
    notPo("binary file",
          QByteArray("\x7f"
                     "ELF\x02\x01\x00\x00msgid",
                     13),
          u"it holds NUL bytes"_s);
    // Nine characters of two bytes each make the 18. No "msgid" can be found in them as plain
    // bytes, so the message names UTF-16 as a possible cause.
    notPo("UTF-16 without mark", QByteArray("m\0s\0g\0i\0d\0 \0\"\0a\0\"\0", 18),
          u"it holds NUL bytes: a binary file, or UTF-16 without its byte-order mark"_s);
}

// A usage or file error says what is wrong, ends with status 1 before any request, and leaves
// the destination file as it was.
void TBatchTest::errorsLeaveDestinationAlone()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    // Both files are written anew for each row, so what one row left behind cannot decide the
    // next.
    WriteFile(FDirectory.filePath(u"errors-source.po"_s), Catalogue);
    const QString destination = FDirectory.filePath(u"errors-destination.po"_s);
    WriteFile(destination, "earlier work\n");
    TScriptedHttpServer server(
        [](const QByteArray& request, int) { return CapitalsPage(request); });

    // No --to is added here, unlike in writesTheTranslatedCatalogue, since some rows are about its
    // absence.
    TBatch batch(server, arguments);
    QVERIFY(batch.Finish());

    QCOMPARE(batch.Process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(batch.Process.exitCode(), 1);
    const QString errors = QString::fromLocal8Bit(batch.Process.readAllStandardError());
    QVERIFY2(errors.contains(message), qPrintable(errors));
    QCOMPARE(ReadFile(destination), QByteArray("earlier work\n"));
    // The server would have answered, so a count of 0 shows that the batch stopped before asking
    // and not that a request failed.
    QCOMPARE(server.RequestCount(), 0);
}

void TBatchTest::syntaxErrorsRefuseTheSource_data()
{
    QTest::addColumn<QString>("name");
    // The number of error lines expected, held at ten: twelve-errors.po gives 10, not 12.
    QTest::addColumn<int>("count");

    QTest::newRow("missing quote") << u"missing-quote.po"_s << 1;
    QTest::newRow("msgstr without msgid") << u"msgstr-without-msgid.po"_s << 1;
    QTest::newRow("duplicate entry") << u"duplicate.po"_s << 1;
    QTest::newRow("unterminated string") << u"unterminated.po"_s << 1;
    QTest::newRow("unknown escape") << u"bad-escape.po"_s << 1;
    QTest::newRow("twelve errors, ten named") << u"twelve-errors.po"_s << 10;
}

// A source that msgfmt refuses to read gives no destination: each error is printed as msgfmt
// prints it, the first ten, and the batch ends with status 1 before any request.
void TBatchTest::syntaxErrorsRefuseTheSource()
{
    QFETCH(QString, name);
    QFETCH(int, count);

    const QString msgfmt = QStandardPaths::findExecutable(u"msgfmt"_s);
    if (msgfmt.isEmpty())
        QSKIP("msgfmt is not installed");
    // Named as given, as msgfmt names it.
    const QString fixtures = QStringLiteral(QB_TEST_DATA_DIR "/syntax");
    const QString destination = FDirectory.filePath(u"syntax-destination.po"_s);
    WriteFile(destination, "earlier work\n");
    TScriptedHttpServer server(
        [](const QByteArray& request, int) { return CapitalsPage(request); });
    // Both programs run inside the fixtures folder and get the bare file name, so their messages
    // begin with the same "name:" and can be compared as text.
    TBatch batch(server, {name, destination}, fixtures);
    QVERIFY(batch.Finish());
    QProcess check;
    check.setWorkingDirectory(fixtures);
    // -c turns on the checks of header and format as well. The compiled catalogue goes to
    // /dev/null, as only the messages matter.
    check.start(msgfmt, {u"-c"_s, u"-o"_s, u"/dev/null"_s, name});
    QVERIFY(check.waitForFinished(30000));

    QCOMPARE(batch.Process.exitCode(), 1);
    QCOMPARE(server.RequestCount(), 0);
    QCOMPARE(ReadFile(destination), QByteArray("earlier work\n"));
    // The expected lines are taken from the installed msgfmt and not written down here, so the
    // test follows its wording. Lines that do not begin with the file's name, such as its closing
    // summary, are passed over.
    QStringList expected;
    for (QString line : QString::fromUtf8(check.readAllStandardError()).split(u'\n')) {
        // libgettextpo names a duplicate where it is read again, not the first definition.
        if (!line.startsWith(name + u':') || line.contains(u"this is the location"_s))
            continue;
        // msgfmt ends some messages with three dots, which the batch does not print.
        if (line.endsWith(u"..."_s))
            line.chop(3);
        expected << u"quillbridge-batch: "_s + line;
    }
    QCOMPARE(QString::fromLocal8Bit(batch.Process.readAllStandardError())
                 .split(u'\n', Qt::SkipEmptyParts),
             expected.mid(0, 10));
    // Guards the comparison above. Should msgfmt's output no longer match the filter, the expected
    // list would come out shorter than the fixture's number of errors.
    QCOMPARE(expected.mid(0, 10).size(), count);
}

void TBatchTest::helpExplainsTheOptions()
{
    TScriptedHttpServer server;
    TBatch batch(server, {u"--help"_s});
    QVERIFY(batch.Finish());

    QCOMPARE(batch.Process.exitCode(), 0);
    // Read from standard output: help that was asked for is the result of the run, not an error.
    const QByteArray help = batch.Process.readAllStandardOutput();
    for (const char* word :
         {"--from", "--to", "--skip-translated", "--retranslate", "--no-intelligent",
          "--no-keep-code", "--attempts", "--jobs", "--no-system-memory", "--memory", "--learn",
          "--export-memory", "--near-match", "--memory-only", "--memory-database", "PGPASSFILE",
          "QUILLBRIDGE_SERVICE", "Ctrl+C", "Exit status"})
        QVERIFY2(help.contains(word), word);
}

void TBatchTest::malformedServiceRefused_data()
{
    QTest::addColumn<QString>("service");

    QTest::newRow("URL") << u"http://127.0.0.1:8737"_s;
    // A port has 16 bits, so 65535 is the highest and 99999 cannot be one.
    QTest::newRow("port out of range") << u"127.0.0.1:99999"_s;
    QTest::newRow("host with a space") << u"my host:8737"_s;
}

// A QUILLBRIDGE_SERVICE that makes no address is a usage error at the start, naming the form it
// should have, rather than a run that fails every request and tries again for ever.
void TBatchTest::malformedServiceRefused()
{
    QFETCH(QString, service);

    const QString source = FDirectory.filePath(u"service-source.po"_s);
    const QString destination = FDirectory.filePath(u"service-destination.po"_s);
    WriteFile(source, Catalogue);
    WriteFile(destination, "earlier work\n");
    // Uses a QProcess of its own because TBatch would set QUILLBRIDGE_SERVICE to a server's
    // address. The environment must be set before start, when the new process receives it.
    QProcess batch;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QUILLBRIDGE_SERVICE"_s, service);
    batch.setProcessEnvironment(environment);
    batch.start(Program, {source, destination});
    QVERIFY(batch.waitForFinished(30000));

    QCOMPARE(batch.exitStatus(), QProcess::NormalExit);
    QCOMPARE(batch.exitCode(), 1);
    const QString errors = QString::fromLocal8Bit(batch.readAllStandardError());
    // Must be the first thing printed. The catalogue names no language and --to is absent, so this
    // also shows that the address is judged before the languages.
    QVERIFY2(errors.startsWith(u"quillbridge-batch: QUILLBRIDGE_SERVICE \""_s + service +
                               u"\" is not of the form host[:port]"_s),
             qPrintable(errors));
    QVERIFY2(errors.contains(u"--help"_s), qPrintable(errors));
    QCOMPARE(ReadFile(destination), QByteArray("earlier work\n"));
}

// Defines main for the whole class, the slots defined in other files included, so only one such
// macro may be linked in. It makes a QCoreApplication, which needs no display.
QTEST_GUILESS_MAIN(TBatchTest)
