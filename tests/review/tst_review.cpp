// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReviewTest.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

// Supplies the helpers that the review tests prepare their texts with, and the program's entry
// point. Bytes become lines through Utf8 or DataFile, Applied replays edits on such lines, and
// Joined turns them back into bytes. RunMsgfmt hands bytes to the installed msgfmt, and
// MsgfmtStatistics reads the counts out of its messages. initTestCase runs first, and when it
// fails Qt Test runs none of the other slots.
TUtf8Lines Utf8(const QByteArray& text)
{
    TUtf8Lines lines;
    lines.SetText(text);
    return lines;
}

TUtf8Lines DataFile(const QString& name)
{
    QFile file(QStringLiteral(QB_TEST_DATA_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file.fileName()));
    return Utf8(file.readAll());
}

QByteArray Joined(const TUtf8Lines& lines)
{
    // Without lines the last index would be -1, so that case is answered apart.
    return lines.Count() == 0 ? QByteArray() : lines.Joined(0, lines.Count() - 1).toByteArray();
}

TUtf8Lines Applied(const TUtf8Lines& lines, const std::vector<TLineEdit>& edits)
{
    QList<QByteArray> text;
    for (int i = 0; i < lines.Count(); ++i)
        text.append(lines.Bytes(i).toByteArray());
    for (const TLineEdit& edit : edits) {
        // Line numbers refer to the text as the earlier edits left it. An edit at the very end
        // with a Count of 0 is allowed and appends.
        if (edit.Line < 0 || edit.Count < 0 || edit.Line + edit.Count > text.size())
            qFatal("an edit outside the text: line %d, %d lines", edit.Line, edit.Count);
        text.remove(edit.Line, edit.Count);
        for (qsizetype k = 0; k < edit.Lines.size(); ++k)
            text.insert(edit.Line + k, edit.Lines[k]);
    }
    TUtf8Lines result;
    for (const QByteArray& line : text)
        result.AddUtf8(line);
    return result;
}

TMsgfmtResult RunMsgfmt(const QByteArray& text, const QStringList& options, const QString& fileName)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(path));
    // Closing flushes the buffered bytes, so msgfmt reads the whole text.
    file.close();
    QProcess msgfmt;
    msgfmt.setWorkingDirectory(dir.path());
    // The bare file name, resolved in the working directory, keeps the temporary path out of the
    // messages.
    msgfmt.start(u"msgfmt"_s, options + QStringList{u"-o"_s, u"/dev/null"_s, fileName});
    if (!msgfmt.waitForFinished(120000) || msgfmt.exitStatus() != QProcess::NormalExit)
        qFatal("msgfmt did not run");
    return {msgfmt.exitCode(), QString::fromLocal8Bit(msgfmt.readAllStandardError())};
}

TCatalogueStatistics MsgfmtStatistics(const QByteArray& text)
{
    const TMsgfmtResult result = RunMsgfmt(text, {u"--statistics"_s});
    const auto count = [&](const QString& kind) {
        // The space after the digits keeps "translated message" from matching in "3 untranslated
        // messages". A kind msgfmt does not mention counts as 0.
        const QRegularExpressionMatch match =
            QRegularExpression(u"(\\d+) "_s + kind).match(result.Said);
        return match.hasMatch() ? match.captured(1).toInt() : 0;
    };
    return {count(u"translated message"_s), count(u"fuzzy translation"_s),
            count(u"untranslated message"_s)};
}

QByteArray WithHeader(const QByteArray& body)
{
    return "msgid \"\"\n"
           "msgstr \"\"\n"
           "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
           "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n"
           "\n" +
           body;
}

void TestReview::initTestCase()
{
    QVERIFY2(!QStandardPaths::findExecutable(u"msgfmt"_s).isEmpty(),
             "GNU gettext's msgfmt is needed (scripts/setup installs it)");
}

QTEST_GUILESS_MAIN(TestReview)
