#include "window/TfrmMain.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("Quillbridge"));
    application.setApplicationDisplayName(QStringLiteral("Quillbridge"));
    TfrmMain window;
    window.show();
    return application.exec();
}
