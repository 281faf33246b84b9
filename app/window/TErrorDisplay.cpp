// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/TErrorDisplay.h"

#include "base/Errors.h"

#include <new>
#include <QApplication>
#include <QMessageBox>

void ShowError(QWidget* parent, const QString& message)
{
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(),
                    ErrorSentence(message), QMessageBox::Ok, parent);
    box.exec();
}

void ShowWarnings(QWidget* parent, const QStringList& warnings)
{
    if (warnings.isEmpty())
        return;
    QStringList sentences;
    for (const QString& warning : warnings)
        sentences << ErrorSentence(warning);
    QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(),
                    sentences.join(u'\n'), QMessageBox::Ok, parent);
    box.exec();
}

bool RunCommand(QWidget* parent, const std::function<void()>& command)
{
    // Showing the box happens outside the catch blocks, so a failure while it is open (a
    // nested command run from its event loop) never meets a half-unwound handler.
    QString message;
    try {
        command();
        return true;
    } catch (const EQuillbridgeError& error) {
        message = error.Message();
    } catch (const std::bad_alloc&) {
        message = QCoreApplication::translate("TErrorDisplay", "Out of memory");
    } catch (const std::exception& error) {
        message = QString::fromUtf8(error.what());
    } catch (...) {
        message = QCoreApplication::translate("TErrorDisplay", "Unknown error");
    }
    try {
        ShowError(parent, message);
    } catch (...) {
        // Nothing is left to report it with; the command has ended either way.
    }
    return false;
}
