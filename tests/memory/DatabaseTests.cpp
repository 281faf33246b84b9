// SPDX-License-Identifier: GPL-3.0-or-later
#include "MemoryTest.h"

#include <QCoreApplication>
#include <QDir>

void TestMemory::damagedDatabaseSetAside_data()
{
    QTest::addColumn<bool>("garbage");
    QTest::addColumn<QString>("notice");
    QTest::newRow("not a database") << true << u"was damaged"_s;
    QTest::newRow("of another version") << false << u"is of another version (7)"_s;
}

// A database that cannot be used is set aside (replacing an older one set aside), said in a
// notice, and a new one works.
void TestMemory::damagedDatabaseSetAside()
{
    QFETCH(bool, garbage);
    QFETCH(QString, notice);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"memory.sqlite"_s);
    QByteArray bytes;
    if (garbage) {
        for (int at = 0; at < 8192; ++at)
            bytes += char((at * 7919 + 13) % 251);
    } else {
        {
            TMemoryStore made(path);
            made.LearnSavedEntries(u"/a.po"_s, {{std::nullopt, u"A"_s, QString(), {u"B"_s}}},
                                   u"en"_s, u"es"_s);
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        bytes = file.readAll();
        // PRAGMA user_version is the big-endian word at byte 60 of the header.
        bytes[60] = 0;
        bytes[61] = 0;
        bytes[62] = 0;
        bytes[63] = 7;
    }
    WriteFile(path, bytes);
    WriteFile(path + u".corrupt"_s, "an older one");

    TMemoryStore store(path);
    QCOMPARE(store.Notices().size(), 1);
    QCOMPARE(
        store.Notices()[0],
        u"%1 %2; it was set aside as %1.corrupt and a new memory was made"_s.arg(path, notice));
    QFile aside(path + u".corrupt"_s);
    QVERIFY(aside.open(QIODevice::ReadOnly));
    QCOMPARE(aside.readAll(), bytes);
    QCOMPARE(store.RecordCount(), 0);
    store.LearnSavedEntries(u"/a.po"_s, {{std::nullopt, u"A"_s, QString(), {u"B"_s}}}, u"en"_s,
                            u"es"_s);
    QCOMPARE(store.RecordCount(), 1);
    QVERIFY(store.Notices().size() == 1);

    TMemoryStore again(path);
    QVERIFY(again.Notices().isEmpty());
    QCOMPARE(again.RecordCount(), 1);
}

// Two processes learning into one new database at once: each write waits for the other's, and
// every record is there at the end.
void TestMemory::twoProcessesLearnAtOnce()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"shared/memory.sqlite"_s);
    constexpr int Count = 60;
    QProcess first;
    QProcess second;
    const QString program = QCoreApplication::applicationFilePath();
    first.start(program, {LearnerArgument, path, u"first"_s, QString::number(Count)});
    second.start(program, {LearnerArgument, path, u"second"_s, QString::number(Count)});
    for (QProcess* learner : {&first, &second}) {
        QVERIFY(learner->waitForFinished(600000));
        QCOMPARE(learner->exitStatus(), QProcess::NormalExit);
        QVERIFY2(learner->exitCode() == 0, learner->readAllStandardError().constData());
    }
    TMemoryStore store(path);
    QCOMPARE(store.RecordCount(), 2 * Count);
    const auto lookup = store.Lookup(Spanish());
    for (const QString& name : {u"first"_s, u"second"_s}) {
        for (int at = 0; at < Count; ++at) {
            const QString message = u"%1 message %2"_s.arg(name).arg(at);
            const auto match = lookup->Exact(std::nullopt, message, QString(), 1);
            QVERIFY2(match, qPrintable(message));
            QCOMPARE(match->Entry.Forms, QStringList{message.toUpper()});
        }
    }
}

// A memory that cannot be opened is said once; it then holds nothing, and every write says why
// instead of raising.
void TestMemory::folderThatCannotBeMade()
{
    QTemporaryDir dir;
    WriteFile(dir.filePath(u"file"_s), "a file, not a folder");
    const QString path = dir.filePath(u"file/memory.sqlite"_s);
    TMemoryStore store(path);
    QCOMPARE(store.Notices().size(), 1);
    QVERIFY2(store.Notices()[0].startsWith(dir.filePath(u"file"_s)),
             qPrintable(store.Notices()[0]));
    QCOMPARE(store.RecordCount(), 0);
    QCOMPARE(store.Lookup(Spanish())->Count(), 0);
    WriteFile(dir.filePath(u"small.po"_s), SmallCatalogue());
    const TMemoryImport read = store.ImportFile(dir.filePath(u"small.po"_s), u"en"_s, u"es"_s);
    QCOMPARE(read.Problems.size(), 1);
    store.LearnSavedEntries(u"/a.po"_s, {{std::nullopt, u"A"_s, QString(), {u"B"_s}}}, u"en"_s,
                            u"es"_s);
    store.Clear();
    QVERIFY(store.Files().isEmpty());
}
