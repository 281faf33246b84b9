// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/TApplication.h"

#include "base/Version.h"
#include "window/TIcons.h"

#include <QApplication>

// Stores the program's identity in Qt's application-wide properties, so the QApplication must
// already exist for the icon.
void SetUpApplication()
{
    QApplication::setApplicationName(QStringLiteral("Quillbridge"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quillbridge"));
    QApplication::setApplicationVersion(QuillbridgePackageVersion());
    // Qt wants the desktop entry's name without its ".desktop" suffix; Wayland desktops match
    // windows to their entry by it.
    QApplication::setDesktopFileName(QStringLiteral("org.example.quillbridge"));
    QApplication::setWindowIcon(ApplicationIcon());
}
