// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The test class of the paired editors' alignment and the window's reports, its slots spread
// over the files named beside them, and the catalogue and page that they share.

#include "common/FreshMemory.h"
#include "common/ScriptedHttpServer.h"
#include "window/TPoEditor.h"
#include "WindowTestSupport.h"

#include <optional>
#include <QObject>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

// count messages, three lines each and a blank one between them; message i's text is "Message i".
inline QByteArray Catalogue(int count)
{
    QByteArray text;
    for (int i = 1; i <= count; ++i)
        text += "msgid \"Message " + QByteArray::number(i) + "\"\nmsgstr \"\"\n\n";
    return text;
}

// Answers every request with its own text in brackets, after delayMs.
inline TScriptedHttpServer::THandler Bracketing(int delayMs = 0)
{
    return [delayMs](const QByteArray& request, int) {
        TScriptedReply reply;
        reply.parts.append(
            {TScriptedHttpServer::TranslationPage(u"["_s + RequestText(request) + u"]"_s),
             delayMs});
        return reply;
    };
}

class TAlignmentTest : public QObject
{
    Q_OBJECT

    // The first line shown, as the editor has it.
    static int Top(TPoEditor* editor)
    {
        return int(editor->SendScintilla(QsciScintilla::SCI_GETFIRSTVISIBLELINE));
    }

    static QString UnpairedRows(TfrmMain& window, int offset);

    QTemporaryDir FDir;

    QString Fixture(const QString& name, const QByteArray& bytes)
    {
        const QString path = FDir.filePath(name);
        WriteFile(path, bytes);
        return path;
    }

    std::optional<TFreshMemory> FMemory;

private slots:
    // A memory of its own for each test: a save in one would fill the next one's run.
    void init()
    {
        qunsetenv("QUILLBRIDGE_SERVICE");
        FMemory.emplace();
    }
    void cleanup() { FMemory.reset(); }

    // Moves, search and zoom keep the pair aligned (tst_alignment.cpp).
    void keyboardKeepsPairAligned_data();
    void keyboardKeepsPairAligned();
    void caretMoveAndTypingKeepPairAligned();
    void searchJumpShowsMatchingLines();
    void searchFeedback();
    void zoomBothEditors_data();
    void zoomBothEditors();
    void zoomKeepsPairAlignedAndGutterWide();

    // The end of a run (AlignmentRunTests.cpp).
    void runEndKeepsPositionAndReports();
    void flagLinesKeepPairsAligned_data();
    void flagLinesKeepPairsAligned();
    void pairsFollowEdits_data();
    void pairsFollowEdits();
    void pluralFormsKeepPairsAligned();
    void stoppedRunReports();
    void openDuringRunReportsNothing();

    // Title, captions and access keys (WindowTitleTests.cpp).
    void windowTitle_data();
    void windowTitle();
    void titleFollowsTheDocuments();
    void menusHaveAccessKeys();
};
