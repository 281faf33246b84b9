// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The catalogue tests' class, its slots spread over the files named beside them, and the
// readers of catalogues that they share.

#include "lines/LineList.h"

#include <QFile>
#include <QObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The lines of a catalogue file, read as UTF-8.
inline TLineList ReadCatalogue(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    TLineList lines;
    lines.SetText(QString::fromUtf8(file.readAll()));
    return lines;
}

// Runs msgfmt -c on the lines written as a UTF-8 file with CR LF breaks; returns its complaint,
// empty when it accepts the catalogue.
inline QString MsgfmtComplaint(const TLineList& lines)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"destination.po"_s);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(lines.GetText().toUtf8()) < 0)
        return u"cannot write "_s + path;
    file.close();
    QProcess msgfmt;
    msgfmt.start(u"msgfmt"_s, {u"-c"_s, u"-o"_s, u"/dev/null"_s, path});
    if (!msgfmt.waitForFinished(60000))
        return u"msgfmt did not run"_s;
    if (msgfmt.exitStatus() == QProcess::NormalExit && msgfmt.exitCode() == 0)
        return QString();
    return QString::fromLocal8Bit(msgfmt.readAllStandardError());
}

class TestPo : public QObject
{
    Q_OBJECT

private slots:
    // Character search, line splitting and quoting (tst_po.cpp).
    void initTestCase();
    void findFirstOf_data();
    void findFirstOf();
    void utf8Split_data();
    void utf8Split();
    void poQuote_data();
    void poQuote();

    // The work list (WorkListTests.cpp).
    void workList_data();
    void workList();
    void clearWorkList();
    void realCatalogues_data();
    void realCatalogues();
    void editorTextGivesTheSameWorkList_data();
    void editorTextGivesTheSameWorkList();

    // The destination assembled (AssemblyTests.cpp).
    void assembly();
    void untranslatedItemStaysAsTheSourceHasIt();
    void assemblyWithoutItems();
    void headerSaysUtf8_data();
    void headerSaysUtf8();
    void assemblyOfEmptyList();
    void passThroughLinesKeepEveryCharacter();
    void sampleCatalogueAcceptedByMsgfmt();
};
