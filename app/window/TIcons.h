// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

// The program's command icons, in the order the actions refer to them.
enum class TIconIndex
{
    Open,
    Save,
    Translate,
    Stop,
    Exit,
    Search
};

constexpr int IconCount = 6;

// The icon at index, drawn by the program itself so it looks the same on every desktop. Each
// icon carries a greyed form for the disabled state of its command.
QIcon ProgramIcon(TIconIndex index);

// The application's window icon.
QIcon ApplicationIcon();
