// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/TIcons.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Every icon is drawn on a 16-unit grid and rendered at the sizes tool bars and menus ask for.
void DrawOpen(QPainter& p)
{
    // The half-unit coordinates matter: a pen one unit wide centred on 1.5 covers 1 to 2, so at 16
    // pixels the straight edges fill whole pixels instead of blurring over two.
    p.setPen(QPen(QColor(140, 100, 20), 1));
    p.setBrush(QColor(235, 190, 80));
    p.drawRect(QRectF(1.5, 3.5, 12, 10));
    p.setBrush(QColor(250, 215, 120));
    // The slanted front is painted after the back and hides its lower part, so the order of the
    // two shapes makes the depth.
    QPainterPath front;
    front.moveTo(3.5, 6.5);
    front.lineTo(15.5, 6.5);
    front.lineTo(13.5, 13.5);
    front.lineTo(1.5, 13.5);
    front.closeSubpath();
    p.drawPath(front);
}

void DrawSave(QPainter& p)
{
    p.setPen(QPen(QColor(30, 50, 110), 1));
    p.setBrush(QColor(60, 100, 190));
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 1.5, 9, 5));
    p.setBrush(QColor(200, 200, 210));
    p.drawRect(QRectF(4.5, 9.5, 7, 5));
}

void DrawTranslate(QPainter& p)
{
    // With no outline the shape ends exactly on its coordinates. Pen and brush are both set here,
    // so the arrow looks the same whatever the painter held before, which ApplicationIcon relies
    // on when it draws the arrow over its own background.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 140, 60));
    QPainterPath arrow;
    arrow.moveTo(1, 6);
    arrow.lineTo(9, 6);
    arrow.lineTo(9, 2);
    arrow.lineTo(15, 8);
    arrow.lineTo(9, 14);
    arrow.lineTo(9, 10);
    arrow.lineTo(1, 10);
    arrow.closeSubpath();
    p.drawPath(arrow);
}

void DrawStop(QPainter& p)
{
    p.setPen(QPen(QColor(120, 0, 0), 1));
    p.setBrush(QColor(210, 30, 30));
    QPolygonF octagon;
    for (const QPointF& point : {QPointF(5, 1), QPointF(11, 1), QPointF(15, 5), QPointF(15, 11),
                                 QPointF(11, 15), QPointF(5, 15), QPointF(1, 11), QPointF(1, 5)})
        octagon << point;
    p.drawPolygon(octagon);
    // The pen's default square cap adds half its width at each end, so the bar covers 4 to 12
    // across and 7 to 9 down.
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(QPointF(5, 8), QPointF(11, 8));
}

void DrawExit(QPainter& p)
{
    p.setPen(QPen(QColor(90, 60, 30), 1));
    p.setBrush(QColor(170, 120, 70));
    p.drawRect(QRectF(2.5, 1.5, 8, 13));
    // The arrow starts at x = 7, inside the door, and ends at 15, past the door's edge at 10.5;
    // drawn last, it lies on top.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 40, 40));
    QPainterPath arrow;
    arrow.moveTo(7, 7);
    arrow.lineTo(11, 7);
    arrow.lineTo(11, 4);
    arrow.lineTo(15, 8);
    arrow.lineTo(11, 12);
    arrow.lineTo(11, 9);
    arrow.lineTo(7, 9);
    arrow.closeSubpath();
    p.drawPath(arrow);
}

void DrawSearch(QPainter& p)
{
    p.setPen(QPen(QColor(40, 40, 40), 2));
    p.setBrush(QColor(200, 225, 250));
    p.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
    // The handle starts about 4.95 units from the lens's centre, within the ring's stroke (3.5 to
    // 5.5), so no gap shows. Its round cap reaches 14.5 + 1.25 = 15.75, still inside the grid.
    p.setPen(QPen(QColor(40, 40, 40), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
}

QPixmap Render(TIconIndex index, int size)
{
    QPixmap pixmap(size, size);
    // A new pixmap's contents are undefined, so it is cleared before anything is painted.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The divisor is a floating-point number on purpose: size 24 needs a factor of 1.5, which
    // integer division would cut to 1.
    painter.scale(size / 16.0, size / 16.0);
    switch (index) {
    case TIconIndex::Open:
        DrawOpen(painter);
        break;
    case TIconIndex::Save:
        DrawSave(painter);
        break;
    case TIconIndex::Translate:
        DrawTranslate(painter);
        break;
    case TIconIndex::Stop:
        DrawStop(painter);
        break;
    case TIconIndex::Exit:
        DrawExit(painter);
        break;
    case TIconIndex::Search:
        DrawSearch(painter);
        break;
    }
    return pixmap;
}

// The greyed form: light grey values of the same shape, so a disabled command stays recognisable.
QPixmap Greyed(const QPixmap& pixmap)
{
    // This format holds 32 bits a pixel, as the QRgb cast below needs, with colours not multiplied
    // by alpha, so grey and opacity can be changed independently.
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Halving and adding 128 maps 0..255 to 128..255: black becomes 128, white stays 255,
            // and the green arrow (40, 140, 60), with a grey value of 93, becomes 174. Alpha drops
            // to two thirds, 255 to 170, while clear pixels stay clear.
            const int grey = 128 + qGray(line[x]) / 2;
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) * 2 / 3);
        }
    }
    return QPixmap::fromImage(image);
}

} // namespace

QIcon ProgramIcon(TIconIndex index)
{
    QIcon icon;
    // Each size is drawn anew from the shapes rather than scaled from another pixmap, and the
    // greyed form is derived from that same rendering, so both states have the same outline.
    for (int size : {16, 24, 32}) {
        const QPixmap normal = Render(index, size);
        icon.addPixmap(normal, QIcon::Normal);
        icon.addPixmap(Greyed(normal), QIcon::Disabled);
    }
    return icon;
}

QIcon ApplicationIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / 16.0, size / 16.0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(40, 90, 160));
        // The background must come before the arrow, which would otherwise be covered.
        painter.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
        DrawTranslate(painter);
        icon.addPixmap(pixmap);
    }
    return icon;
}
