// SPDX-License-Identifier: GPL-3.0-or-later
// What the status bar says of a run: the last failure while the service fails, and what became
// of the messages once the run is over, with no box to close.

#include "common/FreshMemory.h"
#include "common/LineLists.h"
#include "common/ScriptedHttpServer.h"
#include "common/TranslationRequests.h"
#include "window/TPoEditor.h"
#include "WindowTestSupport.h"

#include <optional>
#include <QAction>
#include <QLabel>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

const QByteArray Catalogue = "msgid \"Open %s\"\n"
                             "msgstr \"\"\n"
                             "\n"
                             "msgid \"Save the file.\"\n"
                             "msgstr \"\"\n"
                             "\n"
                             "msgid \"Close the window.\"\n"
                             "msgstr \"\"\n";

} // namespace

class TRunStatusTest : public QObject
{
    Q_OBJECT

    std::optional<TFreshMemory> FMemory;

private slots:
    // A memory of its own for each test: a save in one would fill the next one's run.
    void init()
    {
        qunsetenv("QUILLBRIDGE_SERVICE");
        FMemory.emplace();
    }
    void cleanup() { FMemory.reset(); }

    // The service is down when the run starts and comes up once the status bar has said so;
    // its page drops the placeholder of the first message.
    void failureLineThenSummary()
    {
        TScriptedHttpServer server(
            [](const QByteArray& request, int) {
                QString text = RequestedText(request).toUpper();
                text.remove(u"[1]"_s);
                TScriptedReply reply =
                    TScriptedReply::Bytes(TScriptedHttpServer::TranslationPage(text));
                // Long enough for the status bar to be looked at while an answer is awaited.
                reply.parts.first().delayMs = 200;
                return reply;
            },
            TScriptedHttpServer::Refusing);
        qputenv("QUILLBRIDGE_SERVICE", server.HostAndPort().toUtf8());
        const QString path = FDir.filePath(u"status.po"_s);
        WriteFile(path, Catalogue);
        const auto window = ShowMainWindow();
        window->FileOpen1Accept(path);
        QVERIFY(window->sbStatus->isAncestorOf(window->sbStatusMessage));

        TMessageBoxWatcher boxes;
        const QString refused = server.HostAndPort() + u": connection refused; next attempt in "_s;
        QString failureSeen;
        bool clearedSeen = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, window.get(), [&] {
            const QString text = window->sbStatusMessage->text();
            if (failureSeen.isEmpty()) {
                if (text.startsWith(refused)) {
                    failureSeen = text;
                    server.Listen();
                }
            } else if (text.isEmpty() && window->actStop->isEnabled()) {
                clearedSeen = true;
            }
        });
        watch.start(10);
        QTest::keyClick(window.get(), Qt::Key_F9);
        QVERIFY(WaitForRunEnd(*window));
        watch.stop();

        QVERIFY2(!failureSeen.isEmpty(), "the failure was never shown");
        QVERIFY(failureSeen.endsWith(u" s"_s));
        QVERIFY2(clearedSeen, "the failure stayed after a success");
        QCOMPARE(window->sbStatusMessage->text(),
                 u"2 translated, 1 left untranslated: placeholders lost"_s);
        QCOMPARE(boxes.Seen.Count, 0);
        const QStringList lines = LinesOf(window->seDestination->Lines());
        QCOMPARE(lines.value(1), u"msgstr \"\""_s);
        QCOMPARE(lines.value(4), u"msgstr \"SAVE THE FILE.\""_s);
    }

private:
    QTemporaryDir FDir;
};

int RunRunStatusTest(int argc, char** argv)
{
    TRunStatusTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_runstatus.moc"
