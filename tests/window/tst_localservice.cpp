// SPDX-License-Identifier: GPL-3.0-or-later
// The window's own translation service: started when no page is named and none answers on the
// default one, used by Translate, ended with the window; a service that cannot start is told.

#include "base/Languages.h"
#include "common/FreshMemory.h"
#include "common/RefusingAddress.h"
#include "session/LocalService.h"
#include "window/TPoEditor.h"
#include "WindowTest.h"

#include <cerrno>
#include <QLabel>
#include <QTemporaryDir>
#include <signal.h>

using namespace Qt::StringLiterals;

namespace {

// Starting the service and its first answer, on a cold and loaded machine.
constexpr int StartLimitMs = 120000;

// The setting that the tests which open a window start from. defaultHost decides what the window
// finds first: an address that refuses makes it start the program, a scripted server's address
// makes it use that page.
TLocalServiceSetting BuiltService(const QString& defaultHost)
{
    TLocalServiceSetting setting;
    // QB_BIN_DIR is joined to the name at compile time, so the test runs the service from that
    // build directory and not one found through PATH.
    setting.Program = QStringLiteral(QB_BIN_DIR "/quillbridge-service");
    setting.DefaultHost = defaultHost;
    // Every pair, whatever engines the machine has installed.
    setting.Engine = u"pseudo"_s;
    return setting;
}

// A window that does not become active only gives a warning here and is still returned; a test
// that sends it keys may then fail later, at the key press or the wait for the run.
std::unique_ptr<TfrmMain> ShowWindowWith(const TLocalServiceSetting& setting)
{
    auto window = std::make_unique<TfrmMain>(setting);
    window->show();
    QApplication::setActiveWindow(window.get());
    if (!QTest::qWaitForWindowActive(window.get()))
        qWarning("main window did not become active");
    return window;
}

// Signal 0 delivers nothing and only asks whether the process exists. ESRCH alone counts as gone:
// EPERM would mean that it lives under another user. A child that has exited but has not been
// waited for still exists, so this holds only once it has been reaped.
bool ProcessGone(qint64 pid)
{
    return ::kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH;
}

} // namespace

class TLocalServiceTest : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;
    // Optional so that each test row gets a new one: init() builds it and cleanup() destroys it,
    // while the test object itself lives through all rows.
    std::optional<TFreshMemory> FMemory;

    QString Fixture(const QString& name, const QByteArray& bytes)
    {
        const QString path = FDir.filePath(name);
        WriteFile(path, bytes);
        return path;
    }

private slots:
    // ctest names an unreachable page for every test; these windows must find their own.
    void init()
    {
        // This also clears what the named row of pageAnswersStartsNothing() sets, which would
        // otherwise reach the tests after it.
        qunsetenv("QUILLBRIDGE_SERVICE");
        FMemory.emplace();
    }
    void cleanup() { FMemory.reset(); }

    void listeningLine_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("host");
        // The line end, \n here and \r\n in the next row, must not become part of the host. A line
        // that gives no address must yield an empty string, even when it begins with "listening
        // on".
        QTest::newRow("loopback") << "listening on 127.0.0.1:41234\n"_ba << u"127.0.0.1:41234"_s;
        QTest::newRow("IPv6") << "listening on [::1]:8737\r\n"_ba << u"[::1]:8737"_s;
        QTest::newRow("log line") << "engine pseudo: every pair\n"_ba << QString();
        QTest::newRow("no address") << "listening on the radio\n"_ba << QString();
    }
    void listeningLine()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, host);
        QCOMPARE(ListeningHost(line), host);
    }

    void statusText_data()
    {
        QTest::addColumn<QByteArray>("pairs");
        QTest::addColumn<QString>("text");
        QTest::newRow("Apertium and pseudo")
            << "en|es apertium\nen|ca apertium\n*|* pseudo\n"_ba
            << u"Local service: Apertium en→es, en→ca; pseudo-localisation for the rest"_s;
        // Five Apertium pairs are given and four are shown. English is the source passed in, so
        // ca|en, though first in the input, comes after the four en pairs and is the one the
        // ellipsis stands for.
        QTest::newRow("from the source first, more than shown")
            << "ca|en apertium\nen|es apertium\nen|ca apertium\nen|gl apertium\nen|eo "
               "apertium\n*|* pseudo\n"_ba
            << u"Local service: Apertium en→es, en→ca, en→gl, en→eo, …; pseudo-localisation for "
               "the rest"_s;
        QTest::newRow("pseudo alone")
            << "*|* pseudo\n"_ba << u"Local service: pseudo-localisation only"_s;
        QTest::newRow("Apertium alone")
            << "en|es apertium\n"_ba << u"Local service: Apertium en→es"_s;
        // With no pairs to name, the text falls back to the host; this is the only row in which
        // the host passed below shows.
        QTest::newRow("not said") << QByteArray() << u"Local service on 127.0.0.1:4000"_s;
    }
    void statusText()
    {
        QFETCH(QByteArray, pairs);
        QFETCH(QString, text);
        QCOMPARE(LocalServiceText(TEnginePairs::Parse(pairs), u"127.0.0.1:4000"_s,
                                  *FindLanguage(u"en"_s)),
                 text);
    }

    // Nothing on the default page: the window starts the built service, translates through it
    // and leaves no process behind, whether it is closed or only destroyed.
    void startsTranslatesAndEnds_data()
    {
        QTest::addColumn<bool>("closed");
        QTest::newRow("window closed") << true;
        QTest::newRow("window destroyed") << false;
    }
    void startsTranslatesAndEnds()
    {
        QFETCH(bool, closed);
        auto window = ShowWindowWith(BuiltService(RefusingAddress()));
        const TLocalService* service = window->LocalService();
        QVERIFY(service);
        // Waits for the end of both early states and not for Listening itself, so a service that
        // fails ends the wait at once and the next check prints its reason.
        QTRY_VERIFY_WITH_TIMEOUT(service->State() != TLocalService::TState::Probing &&
                                     service->State() != TLocalService::TState::Starting,
                                 StartLimitMs);
        QVERIFY2(service->State() == TLocalService::TState::Listening,
                 qPrintable(service->Problem()));
        QVERIFY(service->Host().startsWith(u"127.0.0.1:"_s));
        QCOMPARE(window->Run().ServiceHost(), service->Host());
        // The text gets a wait of its own, since it need not be there the moment the state becomes
        // Listening.
        QTRY_COMPARE_WITH_TIMEOUT(window->sbService->text(),
                                  u"Local service: pseudo-localisation only"_s, StartLimitMs);
        // Kept in a local, because the process must still be looked up after the window is gone.
        const qint64 pid = service->ProcessId();
        QVERIFY(pid > 0);

        window->FileOpen1Accept(Fixture(u"local.po"_s, ThreeMessages));
        // Has to exist before F9 is pressed, so that the question about pseudo-localisation is
        // answered and the run can go on.
        TMessageBoxWatcher boxes;
        boxes.Answers.insert(u"PseudoQuestion"_s, QMessageBox::Yes);
        QTest::keyClick(window.get(), Qt::Key_F9);
        QVERIFY(WaitForRunEnd(*window, StartLimitMs));
        const QString destination = window->seDestination->text();
        // Each message pseudo-localised by the service, none left untranslated.
        QVERIFY2(destination.count(u"msgstr \"⟦"_s) == 3, qPrintable(destination));

        // The run left an unsaved destination, so closing asks about it and Discard lets the close
        // go through. The state is read here, while the window still exists; in the other row the
        // destructor alone has to end the process.
        if (closed) {
            boxes.UnsavedAnswer = QMessageBox::Discard;
            QVERIFY(window->close());
            QVERIFY(ProcessGone(pid));
            QCOMPARE(service->State(), TLocalService::TState::Stopped);
        }
        window.reset();
        QVERIFY(ProcessGone(pid));
    }

    // A service that cannot start is told with its reason, and the window goes on without it.
    void failureTold_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("told");
        // This name is looked up in the temporary directory, where no such file is made. The empty
        // program of the next row keeps the built service, which starts and then rejects its
        // engine.
        QTest::newRow("no such program")
            << u"no-such-service"_s << u"pseudo"_s << u"cannot start "_s;
        QTest::newRow("exits at once")
            << QString() << u"nonsense"_s
            << u"quillbridge-service exited with code 2: quillbridge-service: unknown engine "
               "\"nonsense\"; Try --help."_s;
    }
    void failureTold()
    {
        QFETCH(QString, program);
        QFETCH(QString, engine);
        QFETCH(QString, told);
        TLocalServiceSetting setting = BuiltService(RefusingAddress());
        if (!program.isEmpty())
            setting.Program = FDir.filePath(program);
        setting.Engine = engine;
        auto window = ShowWindowWith(setting);
        const TLocalService* service = window->LocalService();
        // Both rows must end in Failed, whether the process never started or exited by itself.
        QTRY_COMPARE_WITH_TIMEOUT(service->State(), TLocalService::TState::Failed, StartLimitMs);
        const QString text = window->sbService->text();
        QVERIFY2(text.startsWith(u"Local service failed: "_s), qPrintable(text));
        QVERIFY2(text.contains(told), qPrintable(text));
        QCOMPARE(service->ProcessId(), 0);
    }

    // A page that answers on the default port, or one the user names, is used as it is: the
    // window starts nothing and its run goes there.
    void pageAnswersStartsNothing_data()
    {
        QTest::addColumn<bool>("named");
        QTest::newRow("default page answers") << false;
        QTest::newRow("QUILLBRIDGE_SERVICE named") << true;
    }
    void pageAnswersStartsNothing()
    {
        QFETCH(bool, named);
        // Declared before the window, so it is destroyed after it and can answer for as long as
        // the window lives.
        TScriptedHttpServer server(GermanPage());
        if (named)
            qputenv("QUILLBRIDGE_SERVICE", server.HostAndPort().toUtf8());
        // The variable is already set when the window is built. In the named row the default
        // address refuses, so the German text checked below can only come from the named page.
        auto window =
            ShowWindowWith(BuiltService(named ? RefusingAddress() : server.HostAndPort()));
        if (named) {
            // A named page means no service object at all; with a default page that answers, the
            // object exists but rests in DefaultAnswers without a process.
            QVERIFY(!window->LocalService());
        } else {
            const TLocalService* service = window->LocalService();
            QTRY_COMPARE_WITH_TIMEOUT(service->State(), TLocalService::TState::DefaultAnswers,
                                      StartLimitMs);
            QCOMPARE(service->ProcessId(), 0);
        }
        QCOMPARE(window->sbService->text(), QString());

        window->FileOpen1Accept(Fixture(u"named.po"_s, ThreeMessages));
        QTest::keyClick(window.get(), Qt::Key_F9);
        QVERIFY(WaitForRunEnd(*window));
        QVERIFY(window->seDestination->text().contains(u"msgstr \"Die Datei öffnen.\""_s));
        // One request for each of the three messages, the same in both rows, so looking for the
        // default page must not add to this count.
        QCOMPARE(PageRequestCount(server), 3);
    }
};

// Returns what qExec gives: 0 when every test passed, otherwise a value that counts the failures.
int RunLocalServiceTest(int argc, char** argv)
{
    TLocalServiceTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_localservice.moc"
