// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/ScriptedHttpServer.h"
#include "lines/LineList.h"
#include "window/TfrmMain.h"
#include "window/TSearch.h"

#include <functional>
#include <memory>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

// What a message box showed before the watcher closed it.
struct TSeenMessageBox
{
    int Count = 0;
    QString Title;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons Buttons;
    // The captions of its buttons, and the texts of every box seen, in order.
    QStringList ButtonTexts;
    QStringList Texts;
};

// Closes every modal message box of the application with OK (or the answer given for its object
// name, or UnsavedAnswer, or Cancel) as soon as it shows, recording what it showed; polls so that
// boxes opened deep inside a command are met. Stops with its owner.
class TMessageBoxWatcher
{
public:
    TMessageBoxWatcher()
    {
        FTimer.setInterval(20);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || box == FLast)
                return;
            FLast = box;
            ++Seen.Count;
            Seen.Title = box->windowTitle();
            Seen.Text = box->text();
            Seen.Icon = box->icon();
            Seen.Buttons = box->standardButtons();
            Seen.ButtonTexts.clear();
            for (const QMessageBox::StandardButton button :
                 {QMessageBox::Ok, QMessageBox::Save, QMessageBox::Yes, QMessageBox::No,
                  QMessageBox::Discard, QMessageBox::Cancel})
                if (QAbstractButton* shown = box->button(button))
                    Seen.ButtonTexts << shown->text();
            Seen.Texts << box->text();
            if (WhileShown)
                WhileShown();
            QAbstractButton* answer = box->button(QMessageBox::Ok);
            if (!answer && Answers.contains(box->objectName()))
                answer = box->button(Answers.value(box->objectName()));
            if (!answer && UnsavedAnswer != QMessageBox::NoButton)
                answer = box->button(UnsavedAnswer);
            if (answer)
                answer->click();
            else
                box->reject();
        });
        FTimer.start();
    }
    TSeenMessageBox Seen;
    // The answer to the question about unsaved changes (Save, Discard); Cancel when unset.
    QMessageBox::StandardButton UnsavedAnswer = QMessageBox::NoButton;
    // The answer to the box of that object name ("UnsavedQuestion", "ReplaceQuestion").
    QMap<QString, QMessageBox::StandardButton> Answers;
    // Called while each box is showing, before it is answered.
    std::function<void()> WhileShown;

private:
    QTimer FTimer;
    QPointer<QMessageBox> FLast;
};

// Answers the next file dialog of the application: selects path and accepts (or cancels when
// path is empty). Polls, so it works for dialogs opened inside a key press.
class TFileDialogAnswer
{
public:
    explicit TFileDialogAnswer(QString path) : FPath(std::move(path))
    {
        FTimer.setInterval(20);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            FTimer.stop();
            ++Shown;
            NameFilters = dialog->nameFilters();
            if (FPath.isEmpty()) {
                dialog->reject();
                return;
            }
            // Typed into the name box and confirmed with Enter, as a user would.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(FPath);
            QTest::keyClick(name, Qt::Key_Return);
            if (dialog->isVisible())
                qWarning("file dialog still open after Enter: %s", qPrintable(FPath));
        });
        FTimer.start();
    }
    int Shown = 0;
    // The filters of the dialog answered.
    QStringList NameFilters;

private:
    QString FPath;
    QTimer FTimer;
};

// Counts information beeps while it lives.
class TBeepCounter
{
public:
    TBeepCounter() : FSaved(InformationBeep())
    {
        InformationBeep() = [this] { ++Count; };
    }
    ~TBeepCounter() { InformationBeep() = FSaved; }
    int Count = 0;

private:
    std::function<void()> FSaved;
};

inline void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

inline QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Makes window the active one again, as the desktop does when a dialog closes (the offscreen
// platform leaves no window active).
inline void Activate(QWidget* window)
{
    QApplication::setActiveWindow(window);
    if (!QTest::qWaitForWindowActive(window))
        qWarning("window did not become active");
}

// A shown, active main window.
inline std::unique_ptr<TfrmMain> ShowMainWindow()
{
    auto window = std::make_unique<TfrmMain>();
    window->show();
    QApplication::setActiveWindow(window.get());
    if (!QTest::qWaitForWindowActive(window.get()))
        qWarning("main window did not become active");
    return window;
}

// Runs the event loop until the run that Translate started has ended (Stop disabled again and
// the destination refilled); at once when none was started. The limit is generous, for a cold
// start on a loaded machine; false when it passed.
[[nodiscard]] inline bool WaitForRunEnd(TfrmMain& window, int milliseconds = 30000)
{
    return QTest::qWaitFor(
        [&window] { return !window.actStop->isEnabled() && !window.Run().IsRunning(); },
        milliseconds);
}

// Lines "line 1" to "line count", every seventh one long enough for a horizontal scroll bar.
inline TLineList Numbered(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << u"line %1"_s.arg(i) + QString(i % 7 == 0 ? 200 : 0, u'x');
    TLineList list;
    list.SetText(lines.join(u"\r\n"_s));
    return list;
}

// One wheel notch per unit of notches, downwards for positive ones, at the middle of target.
inline void WheelNotch(QWidget* target, int notches, Qt::KeyboardModifiers modifiers = {})
{
    const QPointF position = QPointF(target->rect().center());
    QWheelEvent wheel(position, target->mapToGlobal(position), QPoint(), QPoint(0, -120 * notches),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
}

// The text= value of a recorded translation request, decoded.
QString RequestText(const QByteArray& rawRequest);

// The translation requests a page received, in order: when it is created the window also asks
// the page which pairs it translates (GET /pairs), on a connection of its own.
inline QList<QByteArray> PageRequests(const TScriptedHttpServer& server)
{
    QList<QByteArray> requests = server.Requests();
    requests.removeIf([](const QByteArray& request) { return request.startsWith("GET /pairs "); });
    return requests;
}

inline int PageRequestCount(const TScriptedHttpServer& server)
{
    return int(PageRequests(server).size());
}
