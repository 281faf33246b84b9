// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchTest.h"

#include <QDir>
#include <QProcess>
#include <QTest>

void TBatchTest::interfaceFollowsTheLocale_data()
{
    // The locale variables as the user sets them (the rest unset), the translations' folder,
    // and the usage error's line as the batch prints it.
    QTest::addColumn<QStringList>("locale");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("line");

    const QString fixture = QStringLiteral(QB_INTERFACE_DIR);
    const QString german = u"--skip-translated und --retranslate schließen einander aus."_s;
    const QString english = u"--skip-translated and --retranslate exclude each other."_s;
    QTest::newRow("LC_ALL") << QStringList{u"LC_ALL=de_DE.UTF-8"_s} << fixture << german;
    QTest::newRow("LANG alone") << QStringList{u"LANG=de_DE.UTF-8"_s} << fixture << german;
    QTest::newRow("LC_MESSAGES over LANG")
        << QStringList{u"LANG=fr_FR.UTF-8"_s, u"LC_MESSAGES=de_DE.UTF-8"_s} << fixture << german;
    // LANGUAGE's list comes first, as gettext reads it, past a language with no translation.
    QTest::newRow("LANGUAGE list")
        << QStringList{u"LANG=fr_FR.UTF-8"_s, u"LANGUAGE=it:de"_s} << fixture << german;
    // A region without a file of its own takes its language's.
    QTest::newRow("region falls back") << QStringList{u"LC_ALL=de_AT.UTF-8"_s} << fixture << german;
    // The C locale turns translations off, whatever LANGUAGE says, as gettext has it.
    QTest::newRow("C locale") << QStringList{u"LC_ALL=C"_s, u"LANGUAGE=de"_s} << fixture << english;
    // English is the language of the texts themselves: it ends the list.
    QTest::newRow("English first")
        << QStringList{u"LANG=en_US.UTF-8"_s, u"LANGUAGE=en:de"_s} << fixture << english;
    QTest::newRow("no translation of the language")
        << QStringList{u"LC_ALL=fr_FR.UTF-8"_s} << fixture << english;
    // A file that is no compiled catalogue is passed over, as a missing one is.
    const QString broken = FDirectory.filePath(u"broken-translations"_s);
    QVERIFY(QDir().mkpath(broken));
    WriteFile(broken + u"/quillbridge_de.qm"_s, "not a catalogue\n");
    QTest::newRow("unreadable translation")
        << QStringList{u"LC_ALL=de_DE.UTF-8"_s} << broken << english;
    QTest::newRow("no translation installed")
        << QStringList{u"LC_ALL=de_DE.UTF-8"_s} << FDirectory.filePath(u"no-translations"_s)
        << english;
}

namespace {

// The environment with the locale variables as locale sets them (the rest unset) and the
// translations looked for in folder.
QProcessEnvironment LocaleEnvironment(const QStringList& locale, const QString& folder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : {u"LANGUAGE"_s, u"LC_ALL"_s, u"LC_MESSAGES"_s, u"LANG"_s})
        environment.remove(name);
    for (const QString& setting : locale)
        environment.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    environment.insert(u"QUILLBRIDGE_TRANSLATIONS"_s, folder);
    return environment;
}

} // namespace

void TBatchTest::interfaceFollowsTheLocale()
{
    QFETCH(QStringList, locale);
    QFETCH(QString, folder);
    QFETCH(QString, line);

    QProcess batch;
    batch.setProcessEnvironment(LocaleEnvironment(locale, folder));
    batch.start(Program, {u"--skip-translated"_s, u"--retranslate"_s, u"in.po"_s, u"out.po"_s});
    QVERIFY(batch.waitForFinished(30000));

    QCOMPARE(batch.exitCode(), 1);
    const QStringList lines =
        QString::fromUtf8(batch.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines.first(), u"quillbridge-batch: "_s + line);
}

void TBatchTest::windowHelpFollowsTheLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("line");

    QTest::newRow("German") << u"LC_ALL=de_DE.UTF-8"_s
                            << u"  -h, --help     Zeigt diese Hilfe und endet."_s;
    QTest::newRow("C") << u"LC_ALL=C"_s << u"  -h, --help     Displays this help and exits."_s;
}

// The window prints its help before it has a display: in the user's language all the same.
void TBatchTest::windowHelpFollowsTheLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, line);

    QProcess window;
    QProcessEnvironment environment = LocaleEnvironment({locale}, QStringLiteral(QB_INTERFACE_DIR));
    environment.remove(u"DISPLAY"_s);
    environment.remove(u"WAYLAND_DISPLAY"_s);
    environment.remove(u"QT_QPA_PLATFORM"_s);
    window.setProcessEnvironment(environment);
    window.start(QStringLiteral(QB_BIN_DIR "/quillbridge"), {u"--help"_s});
    QVERIFY(window.waitForFinished(30000));

    QCOMPARE(window.exitCode(), 0);
    const QString help = QString::fromUtf8(window.readAllStandardOutput());
    QVERIFY2(help.startsWith(u"Usage: quillbridge [options] [FILE]\n"_s), qPrintable(help));
    QVERIFY2(help.split(u'\n').contains(line), qPrintable(help));
}
