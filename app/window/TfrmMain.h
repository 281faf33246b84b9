#pragma once

#include <QMainWindow>

// The main window: owns the editors, the work list, the timing list, the file names, the
// detected source encoding and the HTTP client for the program's lifetime.
class TfrmMain : public QMainWindow
{
    Q_OBJECT

public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;
};
