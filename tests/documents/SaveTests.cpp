// SPDX-License-Identifier: GPL-3.0-or-later
// The save commands of the document session over regular files: the bytes written, the names
// asked for or proposed, and when the dialog is shown.

#include "common/LineLists.h"
#include "DocumentsTest.h"

#include <QDir>

using namespace Qt::StringLiterals;

// Drives the save commands through a fake host and compares the names, the dialog counts and the
// bytes on disk. A typical test writes a file, opens it with FileOpen1Accept so that its lines
// land in host.Source, changes the host's lines directly and then runs a save command. ChosenName
// is the dialog's answer and stays set until the test changes it, while DialogShown, SourceSaves
// and DestinationSaves add up, so the expected counts depend on the order of the steps. The table
// here covers the proposed name alone: source path, language code, result.
void TestDocuments::destinationNameFor_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QString>("proposed");

    QTest::newRow("language replaced")
        << u"/po/tar.de.po"_s << QByteArray("es") << u"/po/tar.es.po"_s;
    QTest::newRow("language added") << u"/po/tar.po"_s << QByteArray("es") << u"/po/tar.es.po"_s;
    // The whole pt_BR part gives way, not just its country, and the hyphen of zh-CN becomes an
    // underscore.
    QTest::newRow("with a country")
        << u"/po/tar.pt_BR.po"_s << QByteArray("zh-CN") << u"/po/tar.zh_CN.po"_s;
    QTest::newRow("template") << u"/po/gcc.pot"_s << QByteArray("fr") << u"/po/gcc.fr.po"_s;
    QTest::newRow("template into Russian")
        << u"/po/tar.pot"_s << QByteArray("ru") << u"/po/tar.ru.po"_s;
    // A template's name is its domain: a last part of two or three letters is no language.
    QTest::newRow("template with a dotted domain")
        << u"/po/gnome-shell.app.pot"_s << QByteArray("es") << u"/po/gnome-shell.app.es.po"_s;
    // The code iw is written as he in the file name, so the proposal can differ from the code
    // passed in.
    QTest::newRow("template into a language of the page's own code")
        << u"/po/tar.pot"_s << QByteArray("iw") << u"/po/tar.he.po"_s;
    QTest::newRow("no source name") << QString() << QByteArray("es") << QString();
}

void TestDocuments::destinationNameFor()
{
    QFETCH(QString, source);
    QFETCH(QByteArray, code);
    QFETCH(QString, proposed);

    QCOMPARE(TDocumentSession::DestinationNameFor(source, code), proposed);
}

// Save As always asks, proposing the present name or one made from the source's; the file
// chosen is the one written from then on.
void TestDocuments::saveAsProposesAName()
{
    const QString source = Path(u"tar.de.po"_s);
    WriteBytes(source, "msgid \"a\"\nmsgstr \"\"\n");
    TTestHost host;
    TDocumentSession session(host);
    session.FileOpen1Accept(source);
    // The copy stands for a finished translation; its empty third line is what gives the saved
    // file its final break.
    host.Destination = host.Source;

    // Cancel: a name is still proposed, but the command returns false and the destination stays
    // without a name.
    host.ChosenName = std::nullopt;
    QVERIFY(!session.actSaveDestinationAsExecute("es"));
    QCOMPARE(host.Suggested, Path(u"tar.es.po"_s));
    QCOMPARE(session.FDestinationFileName, QString());

    const QString chosen = Path(u"elsewhere.po"_s);
    host.ChosenName = chosen;
    QVERIFY(session.actSaveDestinationAsExecute("es"));
    QCOMPARE(session.FDestinationFileName, chosen);
    // The source had LF breaks, but the destination is written with CR LF.
    QCOMPARE(ReadBytes(chosen), QByteArray("msgid \"a\"\r\nmsgstr \"\"\r\n"));
    // Now that the destination has a name, that name is proposed instead of tar.es.po, and the
    // dialog still opens.
    session.actSaveDestinationAsExecute("es");
    QCOMPARE(host.Suggested, chosen);

    const QString copy = Path(u"copy.de.po"_s);
    host.ChosenName = copy;
    QVERIFY(session.actSaveSourceAsExecute());
    QCOMPARE(host.Suggested, source);
    QCOMPARE(session.FSourceFileName, copy);
    // Unlike the destination, the source keeps its LF breaks, so the copy equals the original byte
    // for byte.
    QCOMPARE(ReadBytes(copy), ReadBytes(source));
    // Three saves of the destination, the first one cancelled, and one of the source.
    QCOMPARE(host.DialogShown, 4);
}

void TestDocuments::saveSourceToItsFile()
{
    const QString file = Path(u"source.po"_s);
    WriteBytes(file, Utf16WithMark(u"msgid \"a\"\nmsgstr \"é\""_s, false));
    TTestHost host;
    TQuillbridgeSession session(host, u"127.0.0.1:1"_s);
    session.FileOpen1Accept(file);
    host.Source.Add(u"# €"_s);
    // The test changes the host's lines itself, so it has to report the edit to the session.
    session.SourceEdited(false);

    QVERIFY(session.actSaveSourceExecute());
    // The mark it was read with comes first again.
    QCOMPARE(ReadBytes(file).toHex(' '),
             Utf16WithMark(u"msgid \"a\"\nmsgstr \"é\"\n# €"_s, false).toHex(' '));
    QCOMPARE(host.SaveSourceEnabled, std::optional<bool>(false));
    QCOMPARE(host.SourceSaves, 1);
    QCOMPARE(host.DialogShown, 0);
}

void TestDocuments::saveSourceWithoutFileAsksOnce()
{
    TTestHost host;
    host.Source = Lines({u"msgid \"é\""_s, u"msgstr \"\""_s});
    TQuillbridgeSession session(host, u"127.0.0.1:1"_s);
    session.SourceEdited(false);

    // ChosenName is still nullopt, which is Cancel: nothing is written and the command stays
    // enabled for another try.
    QVERIFY(!session.actSaveSourceExecute());
    QCOMPARE(host.DialogShown, 1);
    QCOMPARE(session.Documents().FSourceFileName, QString());
    QCOMPARE(host.SaveSourceEnabled, std::optional<bool>(true));
    QCOMPARE(host.SourceSaves, 0);

    const QString file = Path(u"typed.po"_s);
    host.ChosenName = file;
    QVERIFY(session.actSaveSourceExecute());
    QCOMPARE(session.Documents().FSourceFileName, file);
    // These lines were read from no file, so they go out as UTF-8 without a mark and with CR LF
    // breaks: é becomes C3 A9.
    QCOMPARE(ReadBytes(file), QByteArray("msgid \"\xC3\xA9\"\r\nmsgstr \"\""));
    QCOMPARE(host.SaveSourceEnabled, std::optional<bool>(false));

    host.Source.Add(u"ü"_s);
    session.SourceEdited(false);
    session.actSaveSourceExecute();
    // The count covers the cancelled dialog and the accepted one; the save just made reused the
    // name.
    QCOMPARE(host.DialogShown, 2);
    QCOMPARE(ReadBytes(file), QByteArray("msgid \"\xC3\xA9\"\r\nmsgstr \"\"\r\n\xC3\xBC"));
}

void TestDocuments::namesBeyondTheCodePage()
{
    // Windows-1252 holds none of these characters; the paths are used as the system gives them.
    const QString folder = Path(u"каталоги"_s);
    QVERIFY(QDir().mkpath(folder));
    const QString source = folder + u"/中文 Łódź.po"_s;
    WriteBytes(source, "msgid \"a\"\nmsgstr \"\"\n");
    TTestHost host;
    TDocumentSession session(host);
    session.FileOpen1Accept(source);
    QCOMPARE(session.FSourceFileName, source);
    ReplaceLine(host.Source, 0, u"msgid \"b\""_s);
    QVERIFY(session.actSaveSourceExecute());
    QCOMPARE(ReadBytes(source), QByteArray("msgid \"b\"\nmsgstr \"\"\n"));

    host.Destination = Lines({u"x"_s});
    host.ChosenName = folder + u"/назначение.po"_s;
    QVERIFY(session.actSaveDestinationExecute());
    QCOMPARE(ReadBytes(*host.ChosenName), QByteArray("x"));
    // Exactly these two entries: a name converted on the way to the system would show up here as
    // another file.
    QCOMPARE(FolderContents(folder), (QStringList{u"назначение.po"_s, u"中文 Łódź.po"_s}));
}

void TestDocuments::saveDestinationAsUtf8WithCrLf()
{
    const QString source = Path(u"lf.po"_s);
    WriteBytes(source, "msgid \"a\"\nmsgstr \"\"\n");
    TTestHost host;
    TQuillbridgeSession session(host, u"127.0.0.1:1"_s);
    session.FileOpen1Accept(source);
    // Three entries make two breaks; the empty last one stands for the break that ends the file.
    host.Destination = Lines({u"msgid \"a\""_s, u"msgstr \"à\""_s, QString()});
    session.DestinationEdited(false);

    const QString destination = Path(u"destination.po"_s);
    host.ChosenName = destination;
    QVERIFY(session.actSaveDestinationExecute());
    QCOMPARE(session.Documents().FDestinationFileName, destination);
    QCOMPARE(ReadBytes(destination), QByteArray("msgid \"a\"\r\nmsgstr \"\xC3\xA0\"\r\n"));
    QCOMPARE(host.SaveDestinationEnabled, std::optional<bool>(false));
    QCOMPARE(host.DestinationSaves, 1);

    ReplaceLine(host.Destination, 1, u"msgstr \"b\""_s);
    session.DestinationEdited(false);
    session.actSaveDestinationExecute();
    QCOMPARE(host.DialogShown, 1);
    QCOMPARE(ReadBytes(destination), QByteArray("msgid \"a\"\r\nmsgstr \"b\"\r\n"));

    // Opening a file forgets the destination name: the next save asks again.
    session.FileOpen1Accept(source);
    host.Destination = Lines({u"x"_s});
    session.DestinationEdited(false);
    // With Cancel as the answer, a session that still held the old name would overwrite that file
    // without a dialog; the count and the unchanged bytes below rule that out.
    host.ChosenName = std::nullopt;
    QVERIFY(!session.actSaveDestinationExecute());
    QCOMPARE(host.DialogShown, 2);
    QCOMPARE(ReadBytes(destination), QByteArray("msgid \"a\"\r\nmsgstr \"b\"\r\n"));
}

void TestDocuments::destinationOfIllFormedSourceIsWellFormed()
{
    // No header: without a charset, msgfmt reads the stray byte as it is.
    const QByteArray bytes = "msgid \"\xC3\xA9 \xE9\"\nmsgstr \"\"";
    const QString source = Path(u"ill-formed.po"_s);
    WriteBytes(source, bytes);
    TTestHost host;
    TDocumentSession session(host);
    session.FileOpen1Accept(source);
    // The first non-ASCII sequence, C3 A9, is well-formed, and that settles UTF-8 although a stray
    // E9 follows.
    QCOMPARE(session.FSourceEncoding, TextEncoding::UTF8);

    // The stray byte is held in the lines as an escape, and saving the source turns it back into
    // E9.
    QVERIFY(session.actSaveSourceExecute());
    QCOMPARE(ReadBytes(source).toHex(' '), bytes.toHex(' '));

    host.Destination = host.Source;
    host.ChosenName = Path(u"well-formed.po"_s);
    QVERIFY(session.actSaveDestinationExecute());
    // In the destination the same escape becomes U+FFFD, the bytes EF BF BD, so the result is
    // valid UTF-8.
    QCOMPARE(ReadBytes(*host.ChosenName).toHex(' '),
             QByteArray("msgid \"\xC3\xA9 \xEF\xBF\xBD\"\r\nmsgstr \"\"").toHex(' '));
}
