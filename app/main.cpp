#include "window/TApplication.h"
#include "window/TErrorDisplay.h"
#include "window/TfrmMain.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    SetUpApplication();
    // Translate works with no set-up: the service installed beside the program when none answers.
    TfrmMain window(LocalServiceBeside(QApplication::applicationFilePath()));
    window.show();
    // A file given on the command line (as the desktop's "open with" gives it) is opened as the
    // Open command would; a file that cannot be read is reported the same way.
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1)
        RunCommand(&window, [&] { window.FileOpen1Accept(arguments.at(1)); });
    return application.exec();
}
