// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLabel;
class QGroupBox;
class QPushButton;

// The About dialog: banner, product name with version, the maker's contact details with a mail
// and a web link, the legal notice, and Close. Created for each showing and freed afterwards.
class TfrmAbout : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmAbout(QWidget* parent = nullptr);

    // "%d.%d" of the program's major and minor version.
    static QString VersionText();

    QLabel* Image1 = nullptr;
    QLabel* lblProduct = nullptr;
    QGroupBox* SpTBXGroupBox3 = nullptr;
    QLabel* lblCompanyPhone = nullptr;
    QLabel* lblCompanyEMail = nullptr;
    QLabel* lblAddress = nullptr;
    QWidget* pnl1 = nullptr;
    QLabel* lbl1 = nullptr;
    QWidget* TBXAlignmentPanel1 = nullptr;
    QPushButton* BBCancel = nullptr;

    void lblCompanyEMailClick();
    void lblAddressClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
};
