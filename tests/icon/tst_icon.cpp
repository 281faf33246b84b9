// SPDX-License-Identifier: GPL-3.0-or-later
// The icon the package installs is drawn apart from the window's own (an SVG rendered at build
// time): this keeps the two the same picture.
#include "window/TIcons.h"

#include <algorithm>
#include <cstdlib>
#include <QImage>
#include <QTest>

using namespace Qt::StringLiterals;

class TIconTest : public QObject
{
    Q_OBJECT

private slots:
    void installedIconIsTheWindowIcon_data()
    {
        QTest::addColumn<int>("size");
        for (int size : {16, 32, 48, 64})
            QTest::addRow("%dx%d", size, size) << size;
    }

    void installedIconIsTheWindowIcon()
    {
        QFETCH(int, size);
        const QString file = u"%1/%2/quillbridge.png"_s.arg(QStringLiteral(QB_ICON_DIR)).arg(size);
        const QImage installed = QImage(file).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QVERIFY2(!installed.isNull(), qPrintable(file));
        const QImage window = ApplicationIcon()
                                  .pixmap(size, size)
                                  .toImage()
                                  .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(window.size(), QSize(size, size));
        QCOMPARE(installed.size(), window.size());

        // Two renderers smooth edges a little differently; a moved shape or another colour
        // differs far more, in a few pixels or in all of them.
        int largest = 0;
        long total = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const QRgb a = window.pixel(x, y);
                const QRgb b = installed.pixel(x, y);
                for (int d : {qRed(a) - qRed(b), qGreen(a) - qGreen(b), qBlue(a) - qBlue(b),
                              qAlpha(a) - qAlpha(b)}) {
                    largest = std::max(largest, std::abs(d));
                    total += std::abs(d);
                }
            }
        }
        const double mean = double(total) / (4.0 * size * size);
        QVERIFY2(largest <= 48, qPrintable(u"a pixel differs by %1"_s.arg(largest)));
        QVERIFY2(mean <= 3.0, qPrintable(u"pixels differ by %1 on average"_s.arg(mean)));
    }
};

QTEST_MAIN(TIconTest)

#include "tst_icon.moc"
