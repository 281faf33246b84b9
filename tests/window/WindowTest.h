// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The main window's test class, its slots spread over the files named beside them, and the
// catalogue and page that they share.

#include "common/FreshMemory.h"
#include "common/ScriptedHttpServer.h"
#include "WindowTestSupport.h"

#include <optional>
#include <QObject>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

inline const QByteArray ThreeMessages = "#: main.c:10\n"
                                        "msgid \"Open the file.\"\n"
                                        "msgstr \"\"\n"
                                        "\n"
                                        "msgid \"Save the file.\"\n"
                                        "msgstr \"\"\n"
                                        "\n"
                                        "msgid \"Close the window.\"\n"
                                        "msgstr \"\"\n";

inline QString German(const QString& text)
{
    if (text == u"Open the file.")
        return u"Die Datei öffnen."_s;
    if (text == u"Save the file.")
        return u"Die Datei speichern."_s;
    if (text == u"Close the window.")
        return u"Das Fenster schließen."_s;
    return u"["_s + text + u"]"_s;
}

// Answers every request with the German of its text, after delayMs.
inline TScriptedHttpServer::THandler GermanPage(int delayMs = 0)
{
    return [delayMs](const QByteArray& request, int) {
        TScriptedReply reply;
        reply.parts.append(
            {TScriptedHttpServer::TranslationPage(German(RequestText(request))), delayMs});
        return reply;
    };
}

class TWindowTest : public QObject
{
    Q_OBJECT

private:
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

    // The window as laid out, and the error display (tst_window.cpp).
    void windowLayout();
    void resizeSplitsEvenly();
    void errorDisplayText_data();
    void errorDisplayText();
    void failingCommandDoesNotEscape();

    // Menus, actions and the rules that enable them (WindowCommandTests.cpp).
    void menus();
    void actions_data();
    void actions();
    void longHints();
    void enablingRulesByTyping();

    // Open, translate and save, and file errors (WindowFileTests.cpp).
    void openTranslateAndSave();
    void ctrlSByFocus_data();
    void ctrlSByFocus();
    void saveKeysByFocus_data();
    void saveKeysByFocus();
    void fileErrorShownWithFullStop();
    void saveErrorKeepsSaveEnabled();
    void syntaxErrorsRefuseTranslate();
    void pictureRefusedAtOpen();
    void templateOpensByName();
    void destinationLanguageFollowsTheHeader();

    // The window during a run (WindowRunTests.cpp).
    void stopDuringSlowRequest();
    void commandsWorkWhileRequestWaits();
    void requestsAtOnceFromTheMenu();
    void openDuringRunAbandonsIt();
    void closeDuringRunEndsIt();
    void eventsHandledWhileExchangeStalls();
    void stopDuringStalledExchangeEndsAfterGrace();

    // A malformed QUILLBRIDGE_SERVICE (WindowServiceTests.cpp).
    void malformedServiceShownAtTranslate();
};
