// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/TfrmShortcuts.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Fills a two-column tree with a window's commands and the keys that reach them. The constructor
// leaves the work to FormCreate, which walks the menu bar and its submenus, passing down the keys
// that opened each one, then gathers the window's other actions that have shortcuts but sit in no
// menu. The rows are a snapshot: a later change to an action's text or shortcuts does not reach
// them.
constexpr char ListTextProperty[] = "shortcutListText";

// A menu path works only if each step has a key, so one missing part empties the result, and the
// emptiness carries down into nested menus.
QString Joined(const QString& keys, const QString& more)
{
    if (keys.isEmpty() || more.isEmpty())
        return QString();
    return keys + QStringLiteral(", ") + more;
}

QTreeWidgetItem* AddCommand(QTreeWidgetItem* parent, QAction* action, const QString& keys)
{
    auto* item = new QTreeWidgetItem(parent, {TfrmShortcuts::ListText(*action), keys});
    item->setData(0, Qt::UserRole, QVariant::fromValue(action));
    return item;
}

// A menu's commands under parent; menuKeys are the keys that open the menu ("Alt+F, S"), which
// with a command's mnemonic reach a command that has no shortcut of its own.
void AddMenu(QTreeWidgetItem* parent, const QMenu& menu, const QString& menuKeys)
{
    for (QAction* action : menu.actions()) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        const QString reach = Joined(menuKeys, TfrmShortcuts::Mnemonic(action->text()));
        if (const QMenu* submenu = action->menu()) {
            // The submenu's own row becomes the parent of its commands, and its path is the prefix
            // of theirs.
            AddMenu(AddCommand(parent, action, reach), *submenu, reach);
            continue;
        }
        const QString keys = TfrmShortcuts::KeysText(*action);
        // A shortcut wins over the menu path: a command with Ctrl+S shows that alone, one without
        // shows "Alt+F, S".
        AddCommand(parent, action, keys.isEmpty() ? reach : keys);
    }
}

// Toolbars and other widgets holding the action do not count, so a command found only there can
// still be listed among the keys alone.
bool InAMenu(const QAction& action)
{
    for (const QObject* holder : action.associatedObjects())
        if (qobject_cast<const QMenu*>(holder) || qobject_cast<const QMenuBar*>(holder))
            return true;
    return false;
}

} // namespace

TfrmShortcuts::TfrmShortcuts(const QMainWindow& window, QWidget* parent) : QDialog(parent)
{
    FormCreate(window);
}

void TfrmShortcuts::FormCreate(const QMainWindow& window)
{
    setObjectName(QStringLiteral("frmShortcuts"));
    setWindowTitle(tr("Keyboard shortcuts"));
    auto* layout = new QVBoxLayout(this);
    tvShortcuts = new QTreeWidget(this);
    tvShortcuts->setObjectName(QStringLiteral("tvShortcuts"));
    tvShortcuts->setColumnCount(2);
    tvShortcuts->setHeaderLabels({tr("Command"), tr("Keys")});
    tvShortcuts->setRootIsDecorated(true);
    tvShortcuts->setAlternatingRowColors(true);
    layout->addWidget(tvShortcuts);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    btnClose = buttons->button(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    QSet<const QAction*> listed;
    if (const QMenuBar* bar = window.menuBar()) {
        for (QAction* action : bar->actions()) {
            const QMenu* menu = action->menu();
            if (!menu || !action->isVisible())
                continue;
            const QString mnemonic = Mnemonic(action->text());
            // Qt's key codes for Latin letters and digits equal their upper-case character codes,
            // so the upper-cased mnemonic "F" converts straight to Qt::Key_F.
            const QString keys = mnemonic.isEmpty()
                                     ? QString()
                                     : QKeySequence(Qt::ALT | Qt::Key(mnemonic[0].unicode()))
                                           .toString(QKeySequence::NativeText);
            auto* item = new QTreeWidgetItem(tvShortcuts, {ListText(*action), keys});
            item->setData(0, Qt::UserRole, QVariant::fromValue(action));
            AddMenu(item, *menu, keys);
        }
    }
    // The commands of keys alone, wherever in the window their keys work. An action without
    // words is no command (the save keys' catch in the boxes, which only keeps them from
    // typing).
    auto* alone = new QTreeWidgetItem(tvShortcuts, {KeysAloneTitle(), QString()});
    // The search is recursive, so actions owned by widgets deep inside the window are found too.
    for (QAction* action : window.findChildren<QAction*>()) {
        if (action->isSeparator() || action->shortcuts().isEmpty() || InAMenu(*action) ||
            ListText(*action).isEmpty() || listed.contains(action))
            continue;
        listed.insert(action);
        AddCommand(alone, action, KeysText(*action));
    }
    tvShortcuts->expandAll();
    tvShortcuts->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // The group of keys alone is added even when it has no commands, so a first item exists
    // without a menu bar.
    tvShortcuts->setCurrentItem(tvShortcuts->topLevelItem(0));
    resize(520, 560);
}

QString TfrmShortcuts::KeysAloneTitle()
{
    return tr("Keys alone");
}

QString TfrmShortcuts::ListText(const QAction& action)
{
    QString set = action.property(ListTextProperty).toString();
    if (!set.isEmpty())
        return set;
    // "&&" is a literal ampersand; a single one marks the mnemonic.
    QString text;
    const QString caption = action.text();
    // A mark is skipped and the character after it copied unread, so "Save && E&xit" gives "Save &
    // Exit"; an ampersand at the very end is kept.
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i;
        text += caption[i];
    }
    return text;
}

void TfrmShortcuts::SetListText(QAction& action, const QString& text)
{
    // Stored as a dynamic property on the action itself; an empty text makes ListText fall back to
    // the caption.
    action.setProperty(ListTextProperty, text);
}

QString TfrmShortcuts::KeysText(const QAction& action)
{
    QList<QKeyCombination> shown;
    QStringList keys;
    for (const QKeySequence& sequence : action.shortcuts()) {
        if (sequence.isEmpty())
            continue;
        // Only single-chord shortcuts are compared; a sequence of several chords is listed in full
        // and hides no other.
        if (sequence.count() == 1) {
            const QKeyCombination key = sequence[0];
            const bool variant = std::any_of(shown.begin(), shown.end(), [key](auto before) {
                // With Ctrl+S shown, Ctrl+Alt+S has the same key and contains Ctrl, so it is
                // dropped. The order matters: Ctrl+Alt+S listed first does not hide Ctrl+S.
                return before.key() == key.key() &&
                       (before.keyboardModifiers() & key.keyboardModifiers()) ==
                           before.keyboardModifiers();
            });
            if (variant)
                continue;
            shown += key;
        }
        keys += sequence.toString(QKeySequence::NativeText);
    }
    return keys.join(QStringLiteral(", "));
}

QString TfrmShortcuts::Mnemonic(const QString& caption)
{
    // Stops one short of the end, since a mark needs a character after it. A doubled ampersand is
    // stepped over whole, so "Save && E&xit" gives "X".
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&')
            continue;
        if (caption[i + 1] != u'&')
            return caption[i + 1].toUpper();
        ++i;
    }
    return QString();
}
