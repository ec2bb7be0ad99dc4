// The embedded application icon as Qt reads it.

#include "ApplicationIcon.h"

#include <QGuiApplication>
#include <QImage>
#include <QTest>

class tst_ApplicationIcon : public QObject {
    Q_OBJECT

private slots:
    void pictures_data();
    void pictures();
};

void tst_ApplicationIcon::pictures_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<QPoint>("letter"); // a pixel inside the blue K
    QTest::newRow("32x32") << 32 << QPoint(6, 10);
    QTest::newRow("16x16") << 16 << QPoint(3, 5);
}

void tst_ApplicationIcon::pictures() {
    QFETCH(int, size);
    QFETCH(QPoint, letter);

    const QIcon icon = kestrune::applicationIcon();
    QVERIFY(!icon.isNull());
    QVERIFY(icon.availableSizes().contains(QSize(size, size)));
    const QImage image = icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.size(), QSize(size, size));
    // The AND mask makes the corner transparent; the colour picture, not the
    // two-colour one, is what the window shows.
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(image.pixel(letter), qRgba(0, 0, 255, 255));
}

QTEST_MAIN(tst_ApplicationIcon)
#include "tst_ApplicationIcon.moc"
