// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The batch command's test class, its slots spread over the files named beside them, and the
// catalogues and the process that they share.

#include "base/Languages.h"
#include "common/FreshMemory.h"
#include "common/ScriptedHttpServer.h"
#include "common/TranslationRequests.h"

#include <optional>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

inline const QString Program = QStringLiteral(QB_BIN_DIR "/quillbridge-batch");

inline QByteArray Utf16LeWithMark(const QByteArray& utf8)
{
    const QString text = QString::fromUtf8(utf8);
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar c : text) {
        bytes += char(c.unicode() & 0xFF);
        bytes += char(c.unicode() >> 8);
    }
    return bytes;
}

// A small catalogue with LF breaks; the header, a comment, a translated message and a message
// with a non-ASCII text.
inline const QByteArray Catalogue = "msgid \"\"\n"
                                    "msgstr \"\"\n"
                                    "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                                    "\n"
                                    "#: main.c:10\n"
                                    "msgid \"Hello %s\"\n"
                                    "msgstr \"\"\n"
                                    "\n"
                                    "msgid \"&Open\"\n"
                                    "msgstr \"Offen\"\n"
                                    "\n"
                                    "msgid \"caf\xC3\xA9\"\n"
                                    "msgstr \"\"\n";

// A help message with an option and a final escape, before and after its translation.
inline const QByteArray CodeCatalogue = "msgid \"Use --width=NUM\\n\"\n"
                                        "msgstr \"\"\n";

inline QByteArray CodeTranslated(const QByteArray& translation)
{
    return "msgid \"Use --width=NUM\\n\"\r\nmsgstr \"" + translation + "\"\r\n";
}

// The destination of Catalogue, its header made for the destination language (the batch's
// default, Afrikaans, or code), the time of the run as RunTimeOf leaves it.
inline QByteArray Translated(const QByteArray& hello, const QByteArray& open,
                             const QByteArray& cafe, const QByteArray& code = "af")
{
    return "msgid \"\"\r\n"
           "msgstr \"\"\r\n"
           "\"PO-Revision-Date: DATE\\n\"\r\n"
           "\"Language: " +
           code +
           "\\n\"\r\n"
           "\"Content-Type: text/plain; charset=UTF-8\\n\"\r\n"
           "\"Plural-Forms: " +
           LanguagePluralForms(*FindLanguage(QString::fromLatin1(code))) +
           "\\n\"\r\n"
           "\r\n"
           "#: main.c:10\r\n"
           "msgid \"Hello %s\"\r\n"
           "msgstr \"" +
           hello +
           "\"\r\n"
           "\r\n"
           "msgid \"&Open\"\r\n"
           "msgstr \"" +
           open +
           "\"\r\n"
           "\r\n"
           "msgid \"caf\xC3\xA9\"\r\n"
           "msgstr \"" +
           cafe + "\"\r\n";
}

// The destination with its PO-Revision-Date (the time of the run, as gettext writes it) said
// as DATE; the date left as it is when it has not gettext's form.
inline QByteArray RunTimeOf(QByteArray destination)
{
    constexpr QByteArrayView Field = "PO-Revision-Date: ";
    const qsizetype at = destination.indexOf(Field);
    if (at < 0)
        return destination;
    const qsizetype value = at + Field.size();
    static const QRegularExpression form(u"^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d[+-]\\d{4}$"_s);
    if (!form.match(QString::fromLatin1(destination.mid(value, 21))).hasMatch())
        return destination;
    return destination.replace(value, 21, "DATE");
}

inline void WriteFile(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

inline QByteArray ReadFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

// A batch command process against the given service.
struct TBatch
{
    QProcess Process;

    TBatch(const TScriptedHttpServer& server, const QStringList& arguments,
           const QString& folder = QString())
    {
        if (!folder.isEmpty())
            Process.setWorkingDirectory(folder);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QUILLBRIDGE_SERVICE"_s, server.HostAndPort());
        Process.setProcessEnvironment(environment);
        Process.start(Program, arguments);
    }

    bool Finish() { return Process.waitForFinished(30000); }
};

class TBatchTest : public QObject
{
    Q_OBJECT

private slots:
    // A memory of its own for each test: every batch process is given this environment.
    void init() { FMemory.emplace(); }
    void cleanup() { FMemory.reset(); }

    // The catalogue written, the options refused, and the help (tst_batch.cpp).
    void initTestCase();
    void writesTheTranslatedCatalogue_data();
    void writesTheTranslatedCatalogue();
    void errorsLeaveDestinationAlone_data();
    void errorsLeaveDestinationAlone();
    void syntaxErrorsRefuseTheSource_data();
    void syntaxErrorsRefuseTheSource();
    void helpExplainsTheOptions();
    void malformedServiceRefused_data();
    void malformedServiceRefused();
    void catalogueInItsHeaderCharset_data();
    void catalogueInItsHeaderCharset();

    // The destination language from --to or SOURCE's header, and templates
    // (BatchLanguageTests.cpp).
    void destinationLanguage_data();
    void destinationLanguage();

    // Failures, checks, engine and exit status as printed (BatchReportTests.cpp).
    void attemptLimitGivesUpMessages();
    void givenUpMessagesKeepTheSource();
    void eachFailureKindPrintedOnce();
    void exitStatusFollowsTheChecks_data();
    void exitStatusFollowsTheChecks();
    void engineNamedOnceAtTheStart();

    // The options that gettext's tools share: version, help, standard streams, -o, -q, the
    // languages' table and the default attempts (BatchCommandLineTests.cpp).
    void versionsAgree_data();
    void versionsAgree();
    void everyOptionOfTheHelpWorks();
    void windowCommandLine_data();
    void windowCommandLine();
    void standardStreams_data();
    void standardStreams();
    void standardInputErrorsNamed();
    void listsTheLanguages_data();
    void listsTheLanguages();
    void defaultAttemptsEndTheRun();
    void messageOfItsOwnGivenUpAlone();
    void leftMessagesNamedByLine();

    // Interrupting signals (BatchInterruptTests.cpp).
    void interruptWritesTheTranslatedPart_data();
    void interruptWritesTheTranslatedPart();
    void secondSignalEndsAtOnce();

    // The translation memory's options (BatchMemoryTests.cpp).
    void memoryOnlyFillsFromAnMo_data();
    void memoryOnlyFillsFromAnMo();
    void exportWritesTmx_data();
    void exportWritesTmx();
    void learnTeachesTheNextRun_data();
    void learnTeachesTheNextRun();
    void badMemoryFileReported_data();
    void badMemoryFileReported();
    void damagedDatabaseSetAside();
    void systemCataloguesUnlessTurnedOff_data();
    void systemCataloguesUnlessTurnedOff();
    void nearMatchThreshold_data();
    void nearMatchThreshold();

    // The team's memory and --memory-database (BatchMemoryTests.cpp).
    void unreachableTeamMemoryGoesOn_data();
    void unreachableTeamMemoryGoesOn();
    void memoryDatabasePasswordRefused_data();
    void memoryDatabasePasswordRefused();
    void memoryDatabaseFileInPlaceOfTheDefault();
    void teamMemorySharedBetweenMachines();

    // The interface in the user's language (BatchInterfaceTests.cpp).
    void interfaceFollowsTheLocale_data();
    void interfaceFollowsTheLocale();
    void windowHelpFollowsTheLocale_data();
    void windowHelpFollowsTheLocale();

private:
    QTemporaryDir FDirectory;
    std::optional<TFreshMemory> FMemory;
};
