// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The editors' test class, its slots spread over the files named beside them.

#include "common/FreshMemory.h"
#include "window/TPoEditor.h"
#include "WindowTestSupport.h"

#include <optional>
#include <QObject>
#include <QScrollBar>

using namespace Qt::StringLiterals;

inline TLineList FromText(const QString& text)
{
    TLineList list;
    list.SetText(text);
    return list;
}

class TEditorsTest : public QObject
{
    Q_OBJECT

    // The first line shown, as the vertical scroll bar has it.
    static int Top(TPoEditor* editor) { return editor->verticalScrollBar()->value(); }

    std::optional<TFreshMemory> FMemory;

private slots:
    // A memory of its own for each test: a save in one would fill the next one's run.
    void init()
    {
        qunsetenv("QUILLBRIDGE_SERVICE");
        FMemory.emplace();
    }
    void cleanup() { FMemory.reset(); }

    // The text kept, the editor settings and the colouring (tst_editors.cpp).
    void textKeptExactly_data();
    void textKeptExactly();
    void writerFillsInPieces();
    void typedTabStaysTab();
    void caseKeysUnbound_data();
    void caseKeysUnbound();
    void editorSettings();
    void gutterFollowsDigits_data();
    void gutterFollowsDigits();
    void colouring_data();
    void colouring();
    void colouringInTheEditor();

    // Search (EditorSearchTests.cpp).
    void searchFindsCapitalsAndWrapsAtLastMatch();
    void searchMatchStartsAtOrAfterCaret();
    void emptySearchBeepsAndCollapsesSelection();
    void enterInSearchBoxSearchesItsSideOnly();
    void searchBringsFarMatchToTheMiddle();
    void ctrlFMovesToSearchBox();
    void searchKeysWithModifiers_data();
    void searchKeysWithModifiers();

    // The scroll link (EditorScrollTests.cpp).
    void scrollLink_data();
    void scrollLink();
    void keyboardScrollsBothEditors();
    void shorterEditorStopsAtItsEnd();
};
