#include "window/TfrmMain.h"

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Quillbridge"));
    resize(870, 686);
}

TfrmMain::~TfrmMain() = default;
