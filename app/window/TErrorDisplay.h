#pragma once

#include <functional>
#include <QString>

class QWidget;

// The application's one error display: a modal message box with the application title as
// caption, the error icon, an OK button and the message with its full stop.
void ShowError(QWidget* parent, const QString& message);

// Runs one command. Any failure ends the command and is shown by ShowError, so no exception
// reaches Qt's event loop. Returns false when the command failed.
bool RunCommand(QWidget* parent, const std::function<void()>& command);
