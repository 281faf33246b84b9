// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/RunOptions.h"
#include "po/LinePairing.h"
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
    TQuillbridgeSession session(host, server.HostAndPort(), ShortLimits());
    UseFixedClock(session.Run());
    QVERIFY(TranslateToEnd(session, host));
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
        QCOMPARE(destination.size(), session.Run().LineMap().Destination(host.Source.Count()));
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
    QCOMPARE(destination.size(), session.Run().LineMap().Destination(host.Source.Count()));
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
    BuildWorkList(sent, ToUtf8Lines(Lines(source)), RunOptions(false, true, true));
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
            // Stalled beyond the stop's grace.
            return Delayed(CapitalsKeepingEscapes(request), 4 * TTranslationRun::StopGrace);
        }
        return CapitalsKeepingEscapes(request);
    });
    TTestHost host;
    host.Source = Lines(source);
    host.MarkFuzzyOption = fuzzy;
    TQuillbridgeSession session(host, server.HostAndPort(), ShortLimits(10000));
    TTranslationRun& run = session.Run();
    UseFixedClock(session.Run());
    run.SetAttemptLimit(1);
    bool stopped = false;
    host.DuringRun = [&] {
        if (fault != FormCutOffByStop || stopped)
            return;
        for (const QString& text : RequestedTexts(server))
            stopped = stopped || secondForms.contains(text);
        if (stopped)
            session.Interrupt();
    };
    QVERIFY(TranslateToEnd(session, host));

    const TRunOutcome& outcome = run.Outcome();
    QCOMPARE(outcome.Interrupted, fault == FormCutOffByStop);
    // With fuzzy marking the refused forms are written as guesses, and their entries are
    // whole, but for the one whose msgid_plural has no token: it was answered with nothing but
    // the full stop, and nothing is left to guess.
    const bool guessesWritten = fault == FormRefused && fuzzy;
    const int takenBack = CountOf(outcome.LeftUntranslated, u"plural entry incomplete"_s);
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

namespace {

// A template as xgettext writes it: a fuzzy header of placeholders, a plural entry and a
// message.
const QStringList EnglishTemplate = {
    u"# SOME DESCRIPTIVE TITLE."_s,
    u"#, fuzzy"_s,
    u"msgid \"\""_s,
    u"msgstr \"\""_s,
    u"\"Project-Id-Version: PACKAGE VERSION\\n\""_s,
    u"\"PO-Revision-Date: YEAR-MO-DA HO:MI+ZONE\\n\""_s,
    u"\"Last-Translator: FULL NAME <EMAIL@ADDRESS>\\n\""_s,
    u"\"Language-Team: LANGUAGE <LL@li.org>\\n\""_s,
    u"\"Language: \\n\""_s,
    u"\"MIME-Version: 1.0\\n\""_s,
    u"\"Content-Type: text/plain; charset=CHARSET\\n\""_s,
    u"\"Content-Transfer-Encoding: 8bit\\n\""_s,
    u"\"Plural-Forms: nplurals=INTEGER; plural=EXPRESSION;\\n\""_s,
    QString(),
    u"#: main.c:10"_s,
    u"#, c-format"_s,
    u"msgid \"%d file\""_s,
    u"msgid_plural \"%d files\""_s,
    u"msgstr[0] \"\""_s,
    u"msgstr[1] \"\""_s,
    QString(),
    u"msgid \"Open\""_s,
    u"msgstr \"\""_s,
};

// The header field's value in lines, or a null text.
QString HeaderField(const QStringList& lines, const QString& name)
{
    const QString head = u"\""_s + name + u": "_s;
    for (const QString& line : lines)
        if (line.startsWith(head) && line.endsWith(u"\\n\""_s))
            return line.mid(head.size()).chopped(3);
    return QString();
}

// The texts of the msgstr[N] lines, in order.
QStringList FormTexts(const QStringList& lines)
{
    static const QRegularExpression form(u"^msgstr\\[(\\d+)\\] \"(.*)\"$"_s);
    QStringList texts;
    for (const QString& line : lines)
        if (const QRegularExpressionMatch match = form.match(line); match.hasMatch())
            texts << match.captured(2);
    return texts;
}

} // namespace

void TRunTest::templateToLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("fuzzy");
    QTest::addColumn<QStringList>("forms"); // each form's text, in order

    const QString one = u"%d FILE"_s;
    const QString many = u"%d FILES"_s;
    for (const bool fuzzy : {false, true}) {
        const char* marked = fuzzy ? ", fuzzy" : "";
        // Russian's form 0 serves 1, 21, 31...: the msgid is its best source.
        QTest::addRow("Russian: 3 forms%s", marked)
            << u"ru"_s << fuzzy << QStringList{one, many, many};
        QTest::addRow("Japanese: 1 form, from the msgid_plural%s", marked)
            << u"ja"_s << fuzzy << QStringList{many};
        // Arabic's n = 1 is its form 1 (form 0 is n = 0).
        QTest::addRow("Arabic: 6 forms, form 1 from the msgid%s", marked)
            << u"ar"_s << fuzzy << QStringList{many, one, many, many, many, many};
        // French's form 0 serves 0 and 1: the singular text, not "1 fichiers".
        QTest::addRow("French: form 0 from the msgid%s", marked)
            << u"fr"_s << fuzzy << QStringList{one, many};
        QTest::addRow("Spanish%s", marked) << u"es"_s << fuzzy << QStringList{one, many};
    }
}

// A template made into a catalogue of the destination language, as msginit makes one: the
// language's header and rule, its number of forms, each from the text it serves; msgfmt -c
// accepts it, and with fuzzy marking --use-fuzzy too.
void TRunTest::templateToLanguage()
{
    QFETCH(QString, language);
    QFETCH(bool, fuzzy);
    QFETCH(QStringList, forms);

    TScriptedHttpServer server(
        [](const QByteArray& request, int) { return CapitalsKeepingEscapes(request); });
    TTestHost host;
    host.Source = Lines(EnglishTemplate);
    host.MarkFuzzyOption = fuzzy;
    const int ordinal = *FindLanguage(language);
    host.DestinationOrdinal = ordinal;
    TQuillbridgeSession session(host, server.HostAndPort(), ShortLimits());
    UseFixedClock(session.Run());
    QVERIFY(TranslateToEnd(session, host));

    const QStringList& destination = host.Destination;
    QCOMPARE(FormTexts(destination), forms);
    QCOMPARE(HeaderField(destination, u"Plural-Forms"_s),
             QString::fromLatin1(LanguagePluralForms(ordinal)));
    QCOMPARE(HeaderField(destination, u"Language"_s), language);
    QCOMPARE(HeaderField(destination, u"Content-Type"_s), u"text/plain; charset=UTF-8"_s);
    QCOMPARE(HeaderField(destination, u"PO-Revision-Date"_s), u"2024-05-01 14:03+0200"_s);
    // What msginit writes when it knows no translator.
    QCOMPARE(HeaderField(destination, u"Last-Translator"_s), u"Automatically generated"_s);
    QCOMPARE(HeaderField(destination, u"Language-Team"_s), u"none"_s);
    QCOMPARE(HeaderField(destination, u"Project-Id-Version"_s), u"PACKAGE VERSION"_s);
    const QList<QStringList> entries = Entries(destination);
    QVERIFY2(!entries.first().join(u'\n').contains(u"fuzzy"_s),
             qPrintable(destination.join(u'\n')));
    QVERIFY(destination.contains(u"msgstr \"OPEN\""_s));
    QCOMPARE(MsgfmtComplaint(destination, {u"-c"_s}), QString());
    if (fuzzy) {
        QCOMPARE(MsgfmtComplaint(destination, {u"-c"_s, u"--use-fuzzy"_s}), QString());
        QCOMPARE(destination.filter(QRegularExpression(u"^#, fuzzy"_s)).size(), 2);
    }

    // Every source line outside the plural forms has its partner, in the run's map as in the
    // window's pairing, where the destination has other header lines and other forms.
    const TLineMap pairing = PairLines(ToUtf8Lines(host.Source), ToUtf8Lines(Lines(destination)));
    for (int i = 0; i < EnglishTemplate.size(); ++i) {
        const QString& line = EnglishTemplate[i];
        if (!line.startsWith(u"msgid"_s) && !line.startsWith(u"#:"_s))
            continue;
        QCOMPARE(destination[session.Run().LineMap().Destination(i)], line);
        QCOMPARE(destination[pairing.Destination(i)], line);
    }
    QCOMPARE(destination.size(), session.Run().LineMap().Destination(int(EnglishTemplate.size())));
}

void TRunTest::catalogueToOtherLanguage_data()
{
    QTest::addColumn<QStringList>("source");
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("untranslatedOnly");
    QTest::addColumn<QStringList>("forms");
    QTest::addColumn<int>("requests");

    const QStringList french = {
        u"msgid \"\""_s,
        u"msgstr \"\""_s,
        u"\"Last-Translator: Anne Martin <anne@example.org>\\n\""_s,
        u"\"Language-Team: French <traduc@traduc.org>\\n\""_s,
        u"\"Language: fr\\n\""_s,
        u"\"Content-Type: text/plain; charset=ISO-8859-1\\n\""_s,
        u"\"Plural-Forms: nplurals=2; plural=(n > 1);\\n\""_s,
        QString(),
        u"#, c-format"_s,
        u"msgid \"%d file\""_s,
        u"msgid_plural \"%d files\""_s,
        u"msgstr[0] \"%d fichier\""_s,
        u"msgstr[1] \"%d fichiers\""_s,
    };
    // The source's rule is replaced, its forms made anew from the msgid and the msgid_plural.
    QTest::newRow("French catalogue to Spanish")
        << french << u"es"_s << false << QStringList{u"%d FILE"_s, u"%d FILES"_s} << 2;
    // Under skip, forms already translated whose number is the destination's stay.
    QTest::newRow("forms that agree kept under skip")
        << french << u"es"_s << true << QStringList{u"%d fichier"_s, u"%d fichiers"_s} << 0;
    // Forms of another number cannot stand in the destination: made anew, even under skip. The
    // two forms made from the msgid_plural are one request.
    QTest::newRow("forms that disagree made anew under skip")
        << french << u"ru"_s << true << QStringList{u"%d FILE"_s, u"%d FILES"_s, u"%d FILES"_s}
        << 2;
}

void TRunTest::catalogueToOtherLanguage()
{
    QFETCH(QStringList, source);
    QFETCH(QString, language);
    QFETCH(bool, untranslatedOnly);
    QFETCH(QStringList, forms);
    QFETCH(int, requests);

    TScriptedHttpServer server(
        [](const QByteArray& request, int) { return CapitalsKeepingEscapes(request); });
    TTestHost host;
    host.Source = Lines(source);
    host.UntranslatedOnlyOption = untranslatedOnly;
    const int ordinal = *FindLanguage(language);
    host.DestinationOrdinal = ordinal;
    TQuillbridgeSession session(host, server.HostAndPort(), ShortLimits());
    UseFixedClock(session.Run());
    QVERIFY(TranslateToEnd(session, host));

    const QStringList& destination = host.Destination;
    QCOMPARE(server.RequestCount(), requests);
    QCOMPARE(FormTexts(destination), forms);
    QCOMPARE(HeaderField(destination, u"Plural-Forms"_s),
             QString::fromLatin1(LanguagePluralForms(ordinal)));
    QCOMPARE(HeaderField(destination, u"Language"_s), language);
    QCOMPARE(HeaderField(destination, u"Content-Type"_s), u"text/plain; charset=UTF-8"_s);
    // A catalogue's own translator and team are no placeholders: they stay.
    QCOMPARE(HeaderField(destination, u"Last-Translator"_s), u"Anne Martin <anne@example.org>"_s);
    QCOMPARE(HeaderField(destination, u"PO-Revision-Date"_s), u"2024-05-01 14:03+0200"_s);
    QCOMPARE(MsgfmtComplaint(destination, {u"-c"_s}), QString());
}

// A real template, made of a shipped catalogue with msgfilter, made into Russian: msgfmt
// -c --check-format accepts it, with every plural entry in Russian's 3 forms.
void TRunTest::realTemplateToRussian()
{
    TScriptedHttpServer server(
        [](const QByteArray& request, int) { return CapitalsKeepingEscapes(request); });
    TTestHost host;
    host.Source = Lines(FlaggedCatalogue(u"apt.pot"_s));
    host.RequestsAtOnceOption = 4;
    host.DestinationOrdinal = *FindLanguage(u"ru"_s);
    TQuillbridgeSession session(host, server.HostAndPort(), ShortLimits());
    UseFixedClock(session.Run());
    QVERIFY(TranslateToEnd(session, host));

    const QStringList& destination = host.Destination;
    QCOMPARE(MsgfmtComplaint(destination, {u"-c"_s, u"--check-format"_s}), QString());
    int pluralEntries = 0;
    for (const QStringList& entry : Entries(destination)) {
        if (entry.filter(QRegularExpression(u"^msgid_plural "_s)).isEmpty())
            continue;
        ++pluralEntries;
        const QStringList forms = FormTexts(entry);
        QCOMPARE(forms.size(), 3);
        for (const QString& form : forms)
            QVERIFY2(!form.isEmpty(), qPrintable(entry.join(u'\n')));
    }
    QCOMPARE(pluralEntries, 7);
    QCOMPARE(HeaderField(destination, u"Language"_s), u"ru"_s);
}
