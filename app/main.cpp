#include "window/TApplication.h"
#include "window/TfrmMain.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    SetUpApplication();
    TfrmMain window;
    window.show();
    return application.exec();
}
