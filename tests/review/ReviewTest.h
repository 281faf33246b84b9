// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The review's tests: the entries of a catalogue, the edits that accept or revert them, the
// highlights and the save check. Their slots are spread over the files named beside them.

#include "lines/Utf8Lines.h"
#include "po/CatalogueEntries.h"
#include "po/EntryEdits.h"

#include <QObject>
#include <QTest>

using namespace Qt::StringLiterals;

// The lines of a text given as UTF-8 bytes.
TUtf8Lines Utf8(const QByteArray& text);
// The lines of a file of tests/data.
TUtf8Lines DataFile(const QString& name);
// The lines joined with LF, as a file holds them.
QByteArray Joined(const TUtf8Lines& lines);
// The text the edits make of lines, applied one after the other.
TUtf8Lines Applied(const TUtf8Lines& lines, const std::vector<TLineEdit>& edits);

// What msgfmt says of a text written to a file: its exit code and its messages.
struct TMsgfmtResult
{
    int ExitCode = -1;
    QString Said;
};
TMsgfmtResult RunMsgfmt(const QByteArray& text, const QStringList& options,
                        const QString& fileName = u"review.po"_s);
// The counts msgfmt --statistics gives.
TCatalogueStatistics MsgfmtStatistics(const QByteArray& text);

// A small catalogue with a header whose plural rule has two forms, then body.
QByteArray WithHeader(const QByteArray& body);

class TestReview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    // The entries of a text and their counts (EntriesTests.cpp).
    void entryLines_data();
    void entryLines();
    void statisticsAgreeWithMsgfmt_data();
    void statisticsAgreeWithMsgfmt();
    void entryAtLine();
    void nextEntry_data();
    void nextEntry();
    void statisticsText();
    void rangeScan_data();
    void rangeScan();

    // Accepting and reverting entries (EditsTests.cpp).
    void acceptEdits_data();
    void acceptEdits();
    void acceptWholeCatalogue();
    void revertEdits_data();
    void revertEdits();
    void revertWholeCatalogue();

    // What the review makes stand out (HighlightsTests.cpp).
    void reviewHighlights_data();
    void reviewHighlights();
    void highlightsOfRealCatalogues();

    // The check of a saved catalogue (CheckTests.cpp).
    void checkCatalogue_data();
    void checkCatalogue();
    void checkCatalogueOfAnotherCharset();
    void checkCatalogueTwoPlaces();
    void checkCatalogueLimit();
    void catalogueProblemsText_data();
    void catalogueProblemsText();
};
