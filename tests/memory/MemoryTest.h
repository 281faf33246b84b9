// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The translation memory's tests: the store and its sources (tst_memory.cpp), its lookups
// (MatchTests.cpp), and the database itself: damage, a second process (DatabaseTests.cpp).

#include "memory/MemoryStore.h"

#include <QFile>
#include <QObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The argument with which the test program runs as a second process that learns; see main().
inline const QString LearnerArgument = u"--learn-into"_s;

inline void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Compiles a PO file into an MO file with GNU msgfmt; extra arguments such as
// "--endianness=big".
inline bool Msgfmt(const QString& po, const QString& mo, const QStringList& extra = {})
{
    QProcess msgfmt;
    msgfmt.start(u"msgfmt"_s, extra + QStringList{u"-o"_s, mo, po});
    return msgfmt.waitForFinished(120000) && msgfmt.exitStatus() == QProcess::NormalExit &&
           msgfmt.exitCode() == 0;
}

inline TMemorySelection Spanish()
{
    TMemorySelection selection;
    selection.TargetLanguage = u"es"_s;
    return selection;
}

// A small Spanish catalogue with a context, a plural entry, and what a memory leaves out: the
// header, a fuzzy, an obsolete and an untranslated entry.
inline QByteArray SmallCatalogue(const QByteArray& charset = "UTF-8")
{
    return "msgid \"\"\n"
           "msgstr \"\"\n"
           "\"Language: es\\n\"\n"
           "\"Content-Type: text/plain; charset=" +
           charset +
           "\\n\"\n"
           "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n"
           "\n"
           "msgid \"Open\"\n"
           "msgstr \"Abrir\"\n"
           "\n"
           "msgctxt \"menu\"\n"
           "msgid \"File\"\n"
           "msgstr \"Archivo\"\n"
           "\n"
           "msgid \"%d file\"\n"
           "msgid_plural \"%d files\"\n"
           "msgstr[0] \"%d fichero\"\n"
           "msgstr[1] \"%d ficheros\"\n"
           "\n"
           "#, fuzzy\n"
           "msgid \"Close\"\n"
           "msgstr \"Cerrar\"\n"
           "\n"
           "msgid \"Untranslated\"\n"
           "msgstr \"\"\n"
           "\n"
           "#~ msgid \"Old\"\n"
           "#~ msgstr \"Viejo\"\n";
}

class TestMemory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    // Sources (tst_memory.cpp).
    void importFile_data();
    void importFile();
    void importFolderOfFiles();
    void importReadsAChangedFileAgain();
    void badInput_data();
    void badInput();
    void systemCatalogues();
    void systemCataloguesOfACountry();
    void learnSaved();
    void exportThenImport();

    // Lookups (MatchTests.cpp).
    void editDistance_data();
    void editDistance();
    void exact_data();
    void exact();
    void near_data();
    void near();
    void selection();
    void keptLookup();

    // The database (DatabaseTests.cpp).
    void damagedDatabaseSetAside_data();
    void damagedDatabaseSetAside();
    void twoProcessesLearnAtOnce();
    void folderThatCannotBeMade();
};
