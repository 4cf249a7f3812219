// The skin artwork as the widget uses it: size, transparent surround, the
// places where the pairs differ, and the window shape drawn from it.
#include <QtTest>

#include "gui/app/skin_shape.h"
#include "gui/app/skins.h"

using namespace ambrelo::gui;

namespace {

// The box holding every pixel where two images differ (empty when equal).
QRect differingBox(const QImage& a, const QImage& b)
{
    // The box starts as a null QRect and each differing pixel widens it to the bounding rectangle
    // of all of them. It stays empty when the images match; b is read at a's size.
    QRect box;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

}  // namespace

// Each check loads the skins by number from 101 to 106.
class SkinsTest : public QObject {
    Q_OBJECT
private slots:
    void everySkinIsTheWidgetsSize();
    void pairsDifferOnlyWhereTheyShould_data();
    void pairsDifferOnlyWhereTheyShould();
    void shapeFollowsTheAlpha();
};

void SkinsTest::everySkinIsTheWidgetsSize()
{
    // QRect::center of this rectangle is (247,302), since (28+466)/2 = 247 and (7+597)/2 = 302.
    const QRect drawing(28, 7, 439, 591);  // x 28..466, y 7..597
    for (int id = 101; id <= 106; ++id) {
        const QImage skin = loadSkin(id);
        QCOMPARE(skin.size(), QSize(500, 700));
        QCOMPARE(skin.format(), QImage::Format_ARGB32_Premultiplied);
        // The first four points lie one pixel outside each edge of the drawing (27 < 28, 467 >
        // 466, 6 < 7, 598 > 597), and the last two are the image's corners. All of them must be
        // fully transparent.
        for (const QPoint p : {QPoint(27, 300), QPoint(467, 300), QPoint(250, 6), QPoint(250, 598),
                               QPoint(0, 0), QPoint(499, 699)}) {
            QCOMPARE(qAlpha(skin.pixel(p)), 0);
        }
        QCOMPARE(qAlpha(skin.pixel(drawing.center())), 255);
        // A second opaque point near the lower left lies inside the drawing but away from its
        // centre.
        QCOMPARE(qAlpha(skin.pixel(60, 560)), 255);
    }
    QVERIFY(!widgetPointer().pixmap().isNull());
    QVERIFY(!programIcon().isNull());
}

void SkinsTest::pairsDifferOnlyWhereTheyShould_data()
{
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<QRect>("within");
    // Reading as x, y, width, height, the advert covers x 80..409 and y 475..589, cancel covers
    // 332..428 and 415..441, and close covers 431..463 and 51..81.
    const QRect advert(80, 475, 330, 115);
    const QRect cancel(332, 415, 97, 27);
    const QRect close(431, 51, 33, 31);
    // The three pairs that alternate differ only inside the advert. Hovering changes only the
    // cancel button or the close button.
    QTest::newRow("normal pair") << 101 << 102 << advert;
    QTest::newRow("cancel pair") << 103 << 104 << advert;
    QTest::newRow("close pair") << 105 << 106 << advert;
    QTest::newRow("cancel hover") << 101 << 103 << cancel;
    QTest::newRow("close hover") << 102 << 106 << close;
}

void SkinsTest::pairsDifferOnlyWhereTheyShould()
{
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(QRect, within);
    const QRect box = differingBox(loadSkin(a), loadSkin(b));
    // An empty box would make contains trivially true, so the images must first be shown to
    // differ.
    QVERIFY2(!box.isEmpty(), "the two images must differ");
    QVERIFY2(within.contains(box), qPrintable(QStringLiteral("differences in %1,%2 %3x%4")
                                                  .arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height())));
}

void SkinsTest::shapeFollowsTheAlpha()
{
    QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // With alpha 1, any non-zero alpha has to put the pixel inside the shape.
    image.setPixel(5, 5, qRgba(0, 0, 0, 1));  // barely visible still counts
    // The band covers rows 10..19 and columns 2..37, with columns 15..20 left clear. The region
    // must therefore keep a hole rather than bridge it.
    for (int y = 10; y < 20; ++y) {
        for (int x = 2; x < 38; ++x) {
            if (x < 15 || x > 20) {
                image.setPixel(x, y, qRgba(255, 255, 255, 255));
            }
        }
    }
    const QRegion shape = opaqueRegion(image);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            // Every pixel is checked, so the region may neither miss a visible pixel nor take in a
            // transparent one.
            QCOMPARE(shape.contains(QPoint(x, y)), qAlpha(image.pixel(x, y)) != 0);
        }
    }
    // A null image yields an empty region.
    QVERIFY(opaqueRegion(QImage()).isEmpty());
    // The real skin's shape has the same bounds as the drawing rectangle checked in
    // everySkinIsTheWidgetsSize.
    QCOMPARE(opaqueRegion(loadSkin(101)).boundingRect(), QRect(28, 7, 439, 591));
}

QTEST_MAIN(SkinsTest)
#include "skins_test.moc"
