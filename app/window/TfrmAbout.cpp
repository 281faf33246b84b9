// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/TfrmAbout.h"

#include "base/Version.h"

#include <QDesktopServices>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Translated where they are shown: these are made before any translation is installed.
const char* const MakerName = QT_TRANSLATE_NOOP("TfrmAbout", "The Quillbridge developers");
// Not marked for translation, unlike the texts around it: the label shows this string and the
// click handler builds its link from the label's text, so a changed wording would change what is
// opened.
const QString MakerEMail = QStringLiteral("quillbridge@example.org");
const QString MakerWeb = QStringLiteral("https://quillbridge.example.org/");
const char* const LegalNotice = QT_TRANSLATE_NOOP(
    "TfrmAbout",
    "This program is provided \"as is\", without warranty of any kind. Machine translations "
    "can be wrong or misleading: review every message before you publish a catalogue. The "
    "texts you translate are sent to the translation page you use.");

// Sizes are in pixels, not points, so the text keeps its proportion to the fixed pixel sizes of
// the banner and the rows. The families are tried in order, the later ones standing in where
// Tahoma is not installed.
QFont DialogFont(int pixels, bool bold = false)
{
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("DejaVu Sans")});
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// The product banner: a quill's stroke crossing a bridge's arch over a blue band.
QPixmap Banner()
{
    // The size must match Image1 and the dialog's fixed width. A new pixmap's content is undefined
    // until painted, so the band has to fill the whole rectangle before anything is drawn over it.
    QPixmap pixmap(361, 72);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient band(0, 0, 361, 72);
    band.setColorAt(0, QColor(28, 64, 128));
    band.setColorAt(1, QColor(70, 140, 200));
    painter.fillRect(pixmap.rect(), band);
    painter.setPen(QPen(QColor(255, 255, 255, 170), 3));
    painter.setBrush(Qt::NoBrush);
    QPainterPath arch;
    arch.moveTo(20, 62);
    // The middle point is a control point the curve bends towards without touching: the arch peaks
    // at y = 62/4 + 10/2 + 62/4 = 36, not at 10.
    arch.quadTo(70, 10, 120, 62);
    painter.drawPath(arch);
    painter.drawLine(QPointF(14, 62), QPointF(126, 62));
    QPainterPath quill;
    quill.moveTo(40, 58);
    quill.cubicTo(60, 30, 90, 16, 112, 10);
    // Returns to the starting point (40, 58), which closes the outline so that the brush fills it
    // as a solid shape.
    quill.cubicTo(96, 28, 74, 44, 40, 58);
    painter.setPen(QPen(QColor(250, 230, 160), 1.5));
    painter.setBrush(QColor(250, 230, 160, 200));
    painter.drawPath(quill);
    painter.setPen(Qt::white);
    painter.setFont(DialogFont(28, true));
    // Starts at 140, clear of the bridge's line that ends at 126, and runs to the right edge: 140
    // + 221 = 361.
    painter.drawText(QRect(140, 0, 221, 72), Qt::AlignVCenter | Qt::AlignLeft,
                     QStringLiteral("Quillbridge"));
    return pixmap;
}

// Gives a plain label the look of a link and nothing more: it does not react to clicks until the
// caller installs the dialog's event filter on it.
QLabel* LinkLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    label->setPalette(palette);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

} // namespace

QString TfrmAbout::VersionText()
{
    return QuillbridgeVersion();
}

// Stacks the rows from top to bottom in one layout without margins or spacing, so the order of the
// addWidget calls is the order on screen. The widgets are children of the dialog or of its panels
// and are deleted with it.
TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("About"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(DialogFont(11));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    // The fixed rows take 72 + 44 + 111 + 66 + 39 = 332 of the 354 pixels, and the stretch below
    // the contact box gets the other 22. A row made taller by more than that needs a taller
    // dialog.
    setFixedSize(361, 354);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(361, 72);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setPixmap(Banner());
    layout->addWidget(Image1);

    lblProduct = new QLabel(this);
    lblProduct->setObjectName(QStringLiteral("lblProduct"));
    lblProduct->setFixedHeight(44);
    lblProduct->setAlignment(Qt::AlignCenter);
    lblProduct->setFont(DialogFont(17, true));
    layout->addWidget(lblProduct);

    SpTBXGroupBox3 = new QGroupBox(tr("Contact"), this);
    SpTBXGroupBox3->setObjectName(QStringLiteral("SpTBXGroupBox3"));
    SpTBXGroupBox3->setFixedSize(261, 111);
    auto* contact = new QVBoxLayout(SpTBXGroupBox3);
    lblCompanyPhone = new QLabel(tr(MakerName), SpTBXGroupBox3);
    lblCompanyPhone->setObjectName(QStringLiteral("lblCompanyPhone"));
    lblCompanyEMail = LinkLabel(MakerEMail, SpTBXGroupBox3);
    lblCompanyEMail->setObjectName(QStringLiteral("lblCompanyEMail"));
    lblAddress = LinkLabel(MakerWeb, SpTBXGroupBox3);
    lblAddress->setObjectName(QStringLiteral("lblAddress"));
    for (QLabel* label : {lblCompanyPhone, lblCompanyEMail, lblAddress})
        contact->addWidget(label);
    // Without the filter the two link labels would ignore clicks; the name label above them gets
    // none, as it leads nowhere.
    lblCompanyEMail->installEventFilter(this);
    lblAddress->installEventFilter(this);
    // Equal stretches on both sides centre the box: (361 - 261) / 2 = 50 pixels each.
    auto* centred = new QHBoxLayout;
    centred->addStretch();
    centred->addWidget(SpTBXGroupBox3);
    centred->addStretch();
    layout->addLayout(centred);
    layout->addStretch();

    pnl1 = new QWidget(this);
    pnl1->setObjectName(QStringLiteral("pnl1"));
    pnl1->setFixedHeight(66);
    auto* notice = new QVBoxLayout(pnl1);
    notice->setContentsMargins(8, 4, 8, 4);
    lbl1 = new QLabel(tr(LegalNotice), pnl1);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->setWordWrap(true);
    notice->addWidget(lbl1);
    layout->addWidget(pnl1);

    TBXAlignmentPanel1 = new QWidget(this);
    TBXAlignmentPanel1->setObjectName(QStringLiteral("TBXAlignmentPanel1"));
    TBXAlignmentPanel1->setFixedHeight(39);
    auto* strip = new QHBoxLayout(TBXAlignmentPanel1);
    strip->setContentsMargins(7, 7, 7, 7);
    strip->addStretch();
    BBCancel = new QPushButton(tr("Close"), TBXAlignmentPanel1);
    BBCancel->setObjectName(QStringLiteral("BBCancel"));
    BBCancel->setFixedSize(75, 25);
    // Lets Enter close the dialog as well as a click.
    BBCancel->setDefault(true);
    // Closing by this button ends the dialog as accepted, whereas Escape or the title bar's close
    // button ends it as rejected.
    connect(BBCancel, &QPushButton::clicked, this, &QDialog::accept);
    strip->addWidget(BBCancel);
    layout->addWidget(TBXAlignmentPanel1);

    // Has to come after lblProduct is created, since it writes the version into that label.
    FormCreate();
}

void TfrmAbout::FormCreate()
{
    lblProduct->setText(tr("Quillbridge %1 ").arg(VersionText()));
}

void TfrmAbout::lblCompanyEMailClick()
{
    // The outcome is not examined: a link the desktop cannot open simply does nothing.
    QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + lblCompanyEMail->text()));
}

// Opens the label's text unchanged as the address, so the text must stay a complete URL with its
// scheme.
void TfrmAbout::lblAddressClick()
{
    QDesktopServices::openUrl(QUrl(lblAddress->text()));
}

// Turns a left-button release on either link label into its click handler. Returning true ends the
// event there, so the label does not see that release; other events go on to the base class.
bool TfrmAbout::eventFilter(QObject* watched, QEvent* event)
{
    // The type is tested first because the cast to QMouseEvent is valid for mouse events alone.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == lblCompanyEMail) {
            lblCompanyEMailClick();
            return true;
        }
        if (watched == lblAddress) {
            lblAddressClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
