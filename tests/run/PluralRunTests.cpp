#include "RunTest.h"
#include "RunTestSupport.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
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
    // The header's fields stand one on a line in the destination.
    if (!fuzzy) {
        QCOMPARE(destination.size(), host.Source.Count() + session.Run().LineMap().AddedCount());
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

namespace {

enum TFormFault
{
    // The checks refuse the answer: its tokens are gone, or nothing is left but the full stop.
    FormRefused,
    // A 503 every time: given up at the attempt limit.
    FormGivenUp,
    // The answer stalls, and the run is stopped while it waits.
    FormCutOffByStop,
};

} // namespace

Q_DECLARE_METATYPE(TFormFault)

void TRunTest::pluralEntriesFilledWholeOrLeftWhole_data()
{
    QTest::addColumn<TFormFault>("fault");
    QTest::addColumn<bool>("fuzzy");

    for (const bool fuzzy : {false, true}) {
        const char* marked = fuzzy ? ", fuzzy" : "";
        QTest::addRow("a form refused%s", marked) << FormRefused << fuzzy;
        QTest::addRow("a form given up%s", marked) << FormGivenUp << fuzzy;
        QTest::addRow("a form cut off by a stop%s", marked) << FormCutOffByStop << fuzzy;
    }
}

// A real catalogue whose plural entries lose their msgstr[1] to the page or to a stop: each
// entry is written with every form filled or every form as the source has it, and msgfmt -c,
// which holds an empty msgstr[1] against the msgid_plural's directives, accepts the result.
void TRunTest::pluralEntriesFilledWholeOrLeftWhole()
{
    QFETCH(TFormFault, fault);
    QFETCH(bool, fuzzy);

    const QStringList source = FlaggedCatalogue(u"apt.untranslated.po"_s);
    // The texts sent for msgstr[1], translated from the msgid_plural.
    TWorkList sent;
    BuildWorkList(sent, Lines(source), false, true, true);
    QSet<QString> secondForms;
    for (int i = 0; i < sent.Count(); ++i)
        if (sent.Item(i) && sent.Place(i).Form == 1)
            secondForms.insert(sent.Item(i)->GetSourceText());
    QCOMPARE(secondForms.size(), 7);

    TScriptedHttpServer server([fault, secondForms](const QByteArray& request, int) {
        QString text = RequestedText(request);
        if (!secondForms.contains(text))
            return CapitalsKeepingEscapes(request);
        switch (fault) {
        case FormRefused:
            text.remove(QRegularExpression(u"\\[#?\\d+\\]"_s));
            return TScriptedReply::Bytes(TScriptedHttpServer::TranslationPage(
                text == RequestedText(request) ? u"."_s : text));
        case FormGivenUp:
            return TScriptedReply::Bytes(TScriptedHttpServer::Answer("503 Service Unavailable"));
        case FormCutOffByStop:
            return Delayed(CapitalsKeepingEscapes(request), 3000);
        }
        return CapitalsKeepingEscapes(request);
    });
    TTestHost host;
    host.Source = Lines(source);
    host.MarkFuzzyOption = fuzzy;
    TQuillbridgeSession session(host, server.HostAndPort());
    TTranslationRun& run = session.Run();
    UseShortTimeouts(run, 10000);
    run.SetAttemptLimit(1);
    run.SetStopGrace(200);
    host.OnProcessEvents = [&] {
        if (fault != FormCutOffByStop || host.ExternalStop)
            return;
        for (const QString& text : RequestedTexts(server))
            host.ExternalStop = host.ExternalStop || secondForms.contains(text);
    };
    QVERIFY(session.actTranslateExecute());

    const TRunOutcome& outcome = run.Outcome();
    QCOMPARE(outcome.Interrupted, fault == FormCutOffByStop);
    // With fuzzy marking the refused forms are written as guesses, and their entries are
    // whole, but for the one whose msgid_plural has no token: it was answered with nothing but
    // the full stop, and nothing is left to guess.
    const bool guessesWritten = fault == FormRefused && fuzzy;
    const int takenBack = outcome.LeftUntranslated.value(u"plural entry incomplete"_s);
    QCOMPARE(takenBack, guessesWritten || fault == FormCutOffByStop ? 1 : 7);

    static const QRegularExpression form(u"^msgstr\\[\\d+\\] \"(.*)\"$"_s);
    int filled = 0;
    int left = 0;
    for (const QStringList& entry : Entries(host.Destination)) {
        QStringList forms;
        for (const QString& line : entry)
            if (const QRegularExpressionMatch match = form.match(line); match.hasMatch())
                forms << match.captured(1);
        if (forms.isEmpty())
            continue;
        const qsizetype empty = forms.count(QString());
        QVERIFY2(empty == 0 || empty == forms.size(), qPrintable(entry.join(u'\n')));
        ++(empty == 0 ? filled : left);
        QCOMPARE(!entry.filter(QRegularExpression(u"^#, fuzzy"_s)).isEmpty(), fuzzy && empty == 0);
    }
    QCOMPARE(filled + left, 7);
    QCOMPARE(left, guessesWritten ? 1 : 7);
    QCOMPARE(MsgfmtComplaint(host.Destination, {u"-c"_s}), QString());
}
