// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QAction;
class QMainWindow;
class QPushButton;
class QTreeWidget;

// Help > Keyboard shortcuts: every command of a window with its keys, read from the window's
// actions when the dialog is made, so that a command added to a menu or a key added later is
// listed without a word here. The menus' commands stand under their menus, as nested as the
// menus are; the commands of keys alone (no menu shows them) under "Keys alone". Closes with
// Esc or Close. Created for each showing and freed afterwards.
class TfrmShortcuts : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmShortcuts(const QMainWindow& window, QWidget* parent = nullptr);

    // Column 0 the command (each command's item holds its QAction* as Qt::UserRole data in
    // column 0), column 1 its keys.
    QTreeWidget* tvShortcuts = nullptr;
    QPushButton* btnClose = nullptr;

    // The title of the group of commands that no menu shows.
    static QString KeysAloneTitle();
    // The words the list gives a command: the text set with SetListText, else its caption without
    // the mnemonic mark.
    static QString ListText(const QAction& action);
    // For a command whose caption does not say what it does, or that has none (a search button's).
    static void SetListText(QAction& action, const QString& text);
    // A command's keys as the list shows them: its shortcuts in the platform's words, leaving out
    // those that only add modifiers to one shown before ("Ctrl+S", not also "Ctrl+Alt+S").
    static QString KeysText(const QAction& action);
    // A caption's mnemonic, upper-cased ("&Open..." gives "O"); empty when it has none.
    static QString Mnemonic(const QString& caption);

private:
    void FormCreate(const QMainWindow& window);
};
