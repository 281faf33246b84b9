// SPDX-License-Identifier: GPL-3.0-or-later
// One whole run of the window, offscreen, for process timings and peak memory:
//
//   qb-window-probe [--open FILE [--translate [--skip-translated]]]
//
// Starts the application and the main window and shows it; with --open, opens FILE as the
// open command does; with --translate, runs the Translate command to its end against the
// translation page that QUILLBRIDGE_SERVICE names. Prints "name value" lines: the seconds each step
// took and the process's peak resident memory (VmHWM) in kilobytes. Exits 1 when a step fails.

#include "window/TApplication.h"
#include "window/TfrmMain.h"
#include "window/TPoEditor.h"

#include <cstdio>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

qint64 StatusKilobytes(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').constFirst().toLongLong();
    }
    return -1;
}

void Report(const char* name, const QElapsedTimer& timer)
{
    std::printf("%s %.6f\n", name, timer.nsecsElapsed() / 1e9);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QElapsedTimer step;
    step.start();
    QApplication application(argc, argv);
    SetUpApplication(); // as the program starts, so the start-up figure is the program's
    QString open;
    bool translate = false, skipTranslated = false;
    const QStringList arguments = QCoreApplication::arguments();
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == u"--open" && i + 1 < arguments.size())
            open = arguments[++i];
        else if (arguments[i] == u"--translate")
            translate = true;
        else if (arguments[i] == u"--skip-translated")
            skipTranslated = true;
        else {
            std::fprintf(stderr, "qb-window-probe: unknown argument %s\n",
                         qPrintable(arguments[i]));
            return 2;
        }
    }

    TfrmMain window;
    window.resize(1024, 768);
    window.show();
    QApplication::processEvents();
    Report("startup_s", step);

    try {
        if (!open.isEmpty()) {
            step.restart();
            window.FileOpen1Accept(open);
            window.seSource->repaint();
            QApplication::processEvents();
            Report("open_s", step);
            std::printf("source_lines %d\n", window.seSource->lines());
        }
        if (translate) {
            window.actUntranslatedOnly->setChecked(skipTranslated);
            // The run against the page is measured, not the translation memory (bench/memory).
            window.MemorySettings().Use = false;
            // The generated catalogues hold translations, so Translate asks before it replaces
            // them; the probe answers Replace, which measures the run over every message.
            QTimer answer;
            QObject::connect(&answer, &QTimer::timeout, [&answer] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    box && box->objectName() == u"ReplaceQuestion") {
                    answer.stop();
                    box->button(QMessageBox::Yes)->click();
                }
            });
            if (!skipTranslated)
                answer.start(10);
            step.restart();
            window.actTranslateExecute();
            answer.stop();
            // The run goes on in the event loop; its end disables Stop again.
            QObject::connect(window.actStop, &QAction::enabledChanged, &application,
                             [](bool enabled) {
                                 if (!enabled)
                                     QCoreApplication::quit();
                             });
            if (window.Run().IsRunning())
                application.exec();
            window.seDestination->repaint();
            Report("translate_s", step);
            std::printf("destination_lines %d\n", window.seDestination->lines());
            if (window.Run().WorkList().ItemCount() == 0 || window.seDestination->IsTextEmpty()) {
                std::fprintf(stderr, "qb-window-probe: the run translated nothing\n");
                return 1;
            }
            std::printf("items %d\n", window.Run().WorkList().ItemCount());
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "qb-window-probe: %s\n", error.what());
        return 1;
    }
    std::printf("hwm_kb %lld\n", StatusKilobytes("VmHWM:"));
    std::printf("rss_kb %lld\n", StatusKilobytes("VmRSS:"));
    std::fflush(stdout);
    return 0;
}
