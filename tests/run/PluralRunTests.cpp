#include "RunTest.h"
#include "RunTestSupport.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// The catalogue's lines, with a c-format flag on every entry whose msgid has a directive, so
// that msgfmt -c holds each form's directives against the msgid's or the msgid_plural's.
QStringList FlaggedCatalogue(const QString& name)
{
    QFile file(QStringLiteral(QB_TEST_DATA_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(name));
    QStringList lines;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.startsWith(u"msgid \""_s) && line.contains(u'%'))
            lines << u"#, c-format"_s;
        lines << line;
    }
    return lines;
}

// msgfmt's complaint about the lines, empty when it accepts them.
QString MsgfmtComplaint(const QStringList& lines, const QStringList& options)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(u"destination.po"_s));
    if (!file.open(QIODevice::WriteOnly))
        return u"cannot write"_s;
    file.write(lines.join(u"\r\n"_s).toUtf8() + "\r\n");
    file.close();
    QProcess msgfmt;
    msgfmt.start(u"msgfmt"_s, options + QStringList{u"-o"_s, u"/dev/null"_s, file.fileName()});
    if (!msgfmt.waitForFinished(60000))
        return u"msgfmt did not run"_s;
    if (msgfmt.exitStatus() == QProcess::NormalExit && msgfmt.exitCode() == 0)
        return QString();
    return QString::fromLocal8Bit(msgfmt.readAllStandardError());
}

// The entries of a catalogue: from one blank line to the next.
QList<QStringList> Entries(const QStringList& lines)
{
    QList<QStringList> entries{{}};
    for (const QString& line : lines) {
        if (line.isEmpty())
            entries.append(QStringList());
        else
            entries.last().append(line);
    }
    return entries;
}

// A page that gives every text back in capitals, but for the letter of an escape ("\\n").
TScriptedReply CapitalsKeepingEscapes(const QByteArray& request)
{
    QString text = RequestedText(request);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\')
            ++i;
        else
            text[i] = text[i].toUpper();
    }
    TScriptedReply reply;
    reply.parts.append({TScriptedHttpServer::TranslationPage(text), 0});
    return reply;
}

} // namespace

void TRunTest::realPluralCatalogues_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("forms");
    QTest::addColumn<bool>("fuzzy");
    QTest::addColumn<QString>("language");

    for (const bool fuzzy : {false, true}) {
        const char* marked = fuzzy ? ", fuzzy" : "";
        QTest::addRow("Russian%s", marked) << u"pam.ru.po"_s << 3 << fuzzy << u"ru"_s;
        QTest::addRow("Japanese%s", marked) << u"pam.ja.po"_s << 1 << fuzzy << u"ja"_s;
        QTest::addRow("French%s", marked) << u"bash.untranslated.po"_s << 2 << fuzzy << u"fr"_s;
    }
}

// Every form of every plural entry is filled, the result passes msgfmt -c, and with fuzzy
// marking every filled entry is fuzzy and the header is not.
void TRunTest::realPluralCatalogues()
{
    QFETCH(QString, file);
    QFETCH(int, forms);
    QFETCH(bool, fuzzy);
    QFETCH(QString, language);

    TScriptedHttpServer server(
        [](const QByteArray& request, int) { return CapitalsKeepingEscapes(request); });
    TTestHost host;
    host.Source = Lines(FlaggedCatalogue(file));
    host.MarkFuzzyOption = fuzzy;
    host.RequestsAtOnceOption = 4;
    host.DestinationOrdinal = *FindLanguage(language);
    TQuillbridgeSession session(host, server.HostAndPort());
    UseShortTimeouts(session.Run());
    QVERIFY(session.actTranslateExecute());
    QVERIFY(session.Run().WorkList().PluralEntriesLeft().empty());

    const QStringList& destination = host.Destination;
    static const QRegularExpression form(u"^msgstr\\[(\\d+)\\] \"(.*)\"$"_s);
    int formLines = 0;
    for (const QString& line : destination) {
        const QRegularExpressionMatch match = form.match(line);
        if (!match.hasMatch())
            continue;
        ++formLines;
        QVERIFY2(match.captured(1).toInt() < forms, qPrintable(line));
        QVERIFY2(!match.captured(2).isEmpty(), qPrintable(line));
    }
    QVERIFY(formLines >= forms);
    QCOMPARE(MsgfmtComplaint(destination, {u"-c"_s}), QString());
    if (!fuzzy) {
        QCOMPARE(destination.size(), host.Source.Count());
        QVERIFY(!destination.join(u'\n').contains(u"fuzzy"_s));
        return;
    }
    QCOMPARE(MsgfmtComplaint(destination, {u"-c"_s, u"--use-fuzzy"_s}), QString());
    const QList<QStringList> entries = Entries(destination);
    QVERIFY(!entries.first().join(u'\n').contains(u"fuzzy"_s)); // the header
    for (const QStringList& entry : entries.mid(1)) {
        const bool filled =
            !entry.filter(QRegularExpression(u"^msgstr(\\[\\d+\\])? \"..*\"$"_s)).isEmpty();
        const bool marked = !entry.filter(QRegularExpression(u"^#, fuzzy"_s)).isEmpty();
        QVERIFY2(filled == marked, qPrintable(entry.join(u'\n')));
    }
    QCOMPARE(destination.size(), host.Source.Count() + session.Run().LineMap().AddedCount());
}
