// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Errors.h"
#include "common/TranslationRequests.h"
#include "files/DocumentFile.h"
#include "session/DocumentSession.h"
#include "session/Session.h"
#include "TestSupport.h"
#include "text/AnsiCodec.h"
#include "text/CharsetCodec.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(TextEncoding)
Q_DECLARE_METATYPE(LineBreakStyle)

// Helpers shared by the document tests.
inline QString Escaped(uchar byte)
{
    return QString(QChar(char16_t(0xDC00 + byte)));
}

// text in UTF-16 with its byte-order mark.
inline QByteArray Utf16WithMark(const QString& text, bool bigEndian)
{
    QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

inline QString FullPath(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// The message of the EQuillbridgeError that call raises, of type E; empty when none.
template <typename E, typename Call> QString MessageOf(Call call)
{
    try {
        call();
    } catch (const E& error) {
        return error.Message();
    }
    return {};
}

// What a failed save must leave: the old file's bytes and no temporary file beside it.
inline QStringList FolderContents(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

class TestDocuments : public QObject
{
    Q_OBJECT

private slots:
    // The name proposed for the destination (SaveTests.cpp).
    void destinationNameFor_data();
    void destinationNameFor();
    void saveAsProposesAName();

    // Texts, their lines and encodings, and the fixtures read and saved (tst_documents.cpp).
    void setText_data();
    void setText();
    void addAndClearKeepStyle();
    void emptiness_data();
    void emptiness();

    void looksLikeUtf8_data();
    void looksLikeUtf8();
    void decodeUtf8Sequences_data();
    void decodeUtf8Sequences();

    void fixtures_data();
    void fixtures();
    void sourceSavedWithItsMark_data();
    void sourceSavedWithItsMark();
    void catalogueInEveryUnicodeEncoding_data();
    void catalogueInEveryUnicodeEncoding();
    void encodingOfAwkwardText();
    void headerCharset_data();
    void headerCharset();
    // The byte charsets themselves (CharsetCodecTests.cpp).
    void charsetKeepsBytesItCannotRead_data();
    void charsetKeepsBytesItCannotRead();
    void charsetWritesWhatItCannotHold();

    // The session's open command (tst_documentsession.cpp).
    void openSetsTheState();
    void openFailureKeepsTheState_data();
    void openFailureKeepsTheState();
    void openRefusesWhatIsNoCatalogue_data();
    void openRefusesWhatIsNoCatalogue();
    void openNamesSyntaxErrors();

    // The syntax check against msgfmt's judgement (PoSyntaxTests.cpp).
    void syntaxErrorsAsMsgfmtReportsThem_data();
    void syntaxErrorsAsMsgfmtReportsThem();
    void quickReadingNeverHidesAnError();
    void quickReadingProvesRealCatalogues();
    void headerCharsetReadAsUtf8();
    // A short read (tst_documentsession.cpp), the session's save commands (SaveTests.cpp) and
    // their failures (SaveFailureTests.cpp), a source in its header's charset
    // (tst_documentsession.cpp).
    void shortReadKeepsTheState();
    void saveSourceToItsFile();
    void saveSourceWithoutFileAsksOnce();
    void namesBeyondTheCodePage();
    void saveDestinationAsUtf8WithCrLf();
    void destinationOfIllFormedSourceIsWellFormed();
    void saveFailureKeepsCommandEnabled_data();
    void saveFailureKeepsCommandEnabled();
    void failedWriteKeepsOldFile_data();
    void failedWriteKeepsOldFile();
    void specialFileWrittenInto_data();
    void specialFileWrittenInto();
    void fifoWhoseReaderLeaves();
    void sourceInHeaderCharsetGivesUtf8Destination();

    // The language a catalogue's header names, and templates (CatalogueLanguageTests.cpp).
    void languageOfField_data();
    void languageOfField();
    void catalogueLanguage_data();
    void catalogueLanguage();
    void templateOpensAsCatalogue();

private:
    QTemporaryDir FDir;
    QString Path(const QString& name) const { return FDir.filePath(name); }
};
