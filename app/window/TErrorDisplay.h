// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <QString>
#include <QStringList>

class QWidget;

// The application's one error display: a modal message box with the application title as
// caption, the error icon, an OK button and the message with its full stop.
void ShowError(QWidget* parent, const QString& message);

// Problems that ended no command (the translation memory's files it could not read), each a
// sentence on a line of its own: a modal box of the same kind with the warning icon. Nothing is
// shown for none.
void ShowWarnings(QWidget* parent, const QStringList& warnings);

// Runs one command. Any failure ends the command and is shown by ShowError, so no exception
// reaches Qt's event loop. Returns false when the command failed.
bool RunCommand(QWidget* parent, const std::function<void()>& command);
