#include "window/TApplication.h"

#include "window/TIcons.h"

#include <QApplication>

void SetUpApplication()
{
    QApplication::setApplicationName(QStringLiteral("Quillbridge"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quillbridge"));
    QApplication::setApplicationVersion(
        QStringLiteral("%1.%2").arg(QUILLBRIDGE_VERSION_MAJOR).arg(QUILLBRIDGE_VERSION_MINOR));
    QApplication::setWindowIcon(ApplicationIcon());
}
