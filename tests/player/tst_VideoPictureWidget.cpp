/*
 * Tests a widget that shows decoded video frames. A producer asks for a back buffer of a given
 * size and format, fills it and presents it. Presenting makes it the current frame and raises the
 * framesPresented count. The static helpers parseRatio, cropRect and targetRect turn ratio text,
 * crop and fill settings into the source rectangle and the place it is drawn in the view. Painting
 * uses those rectangles and shows black wherever the picture does not reach.
 */
#include "player/VideoPictureWidget.h"

#include <QTest>
#include <QThread>

class TestVideoPictureWidget : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parseRatio_data();
    void parseRatio();
    void cropRect_data();
    void cropRect();
    void targetRect_data();
    void targetRect();
    void framesFromAnotherThread();
    void paintsCropAndAspect();
    void paddedPictureKeepsItsShape();
};

void TestVideoPictureWidget::parseRatio_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("ratio");
    // "W:H" with positive parts gives W divided by H.
    QTest::newRow("16:9") << "16:9" << 16.0 / 9;
    QTest::newRow("2.21:1") << "2.21:1" << 2.21;
    // This row and the ones after it all give 0: unparsable text, a zero or negative part, or more
    // than two parts. The crop and target helpers treat 0 as "no override".
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("DEFAULT") << "DEFAULT" << 0.0;
    QTest::newRow("zero height") << "4:0" << 0.0;
    QTest::newRow("negative") << "-4:3" << 0.0;
    QTest::newRow("three parts") << "1:2:3" << 0.0;
}

void TestVideoPictureWidget::parseRatio()
{
    QFETCH(QString, text);
    QFETCH(double, ratio);
    QCOMPARE(VideoPictureWidget::parseRatio(text), ratio);
}

void TestVideoPictureWidget::cropRect_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<double>("crop");
    QTest::addColumn<QRectF>("rect");
    QTest::newRow("no crop") << QSize(160, 90) << 0.0 << QRectF(0, 0, 160, 90);
    // 90 × 4/3 = 120 wide, centred at (160 − 120) / 2 = 20.
    QTest::newRow("16:9 to 4:3 cuts the sides") << QSize(160, 90) << 4.0 / 3 << QRectF(20, 0, 120, 90);
    // 160 × 9/16 = 90 high, centred at (120 − 90) / 2 = 15.
    QTest::newRow("4:3 to 16:9 cuts top and bottom") << QSize(160, 120) << 16.0 / 9 << QRectF(0, 15, 160, 90);
    QTest::newRow("same ratio") << QSize(160, 90) << 16.0 / 9 << QRectF(0, 0, 160, 90);
}

void TestVideoPictureWidget::cropRect()
{
    QFETCH(QSize, picture);
    QFETCH(double, crop);
    QFETCH(QRectF, rect);
    const QRectF got = VideoPictureWidget::cropRect(picture, crop);
    // Expected values are rounded to three decimals, hence the 0.01 tolerance.
    QVERIFY2(qAbs(got.x() - rect.x()) < 0.01 && qAbs(got.y() - rect.y()) < 0.01
                 && qAbs(got.width() - rect.width()) < 0.01 && qAbs(got.height() - rect.height()) < 0.01,
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(got.x()).arg(got.y()).arg(got.width()).arg(got.height())));
}

void TestVideoPictureWidget::targetRect_data()
{
    QTest::addColumn<QSizeF>("view");
    QTest::addColumn<QSizeF>("source");
    QTest::addColumn<double>("aspect");
    QTest::addColumn<bool>("fill");
    QTest::addColumn<QRectF>("rect");
    // The width limits: 400 wide by 400 × 9/16 = 225 high, with y = (400 − 225) / 2 = 87.5.
    QTest::newRow("fit, bars top and bottom") << QSizeF(400, 400) << QSizeF(160, 90) << 0.0 << false
                                              << QRectF(0, 87.5, 400, 225);
    // The height limits: 100 × 16/9 = 177.778 wide, with x = (400 − 177.778) / 2 = 111.111.
    QTest::newRow("fit, bars at the sides") << QSizeF(400, 100) << QSizeF(160, 90) << 0.0 << false
                                            << QRectF(111.111, 0, 177.778, 100);
    // Fill scales to cover the view: 400 × 16/9 = 711.111 wide, with x = −155.556. The overflow
    // falls outside the view.
    QTest::newRow("fill covers the view") << QSizeF(400, 400) << QSizeF(160, 90) << 0.0 << true
                                          << QRectF(-155.556, 0, 711.111, 400);
    QTest::newRow("aspect overrides the source") << QSizeF(400, 300) << QSizeF(160, 90) << 4.0 / 3 << false
                                                 << QRectF(0, 0, 400, 300);
    // An empty view gives a null rectangle.
    QTest::newRow("empty view") << QSizeF(0, 0) << QSizeF(160, 90) << 0.0 << false << QRectF();
}

void TestVideoPictureWidget::targetRect()
{
    QFETCH(QSizeF, view);
    QFETCH(QSizeF, source);
    QFETCH(double, aspect);
    QFETCH(bool, fill);
    QFETCH(QRectF, rect);
    const QRectF got = VideoPictureWidget::targetRect(view, source, aspect, fill);
    QVERIFY2(qAbs(got.x() - rect.x()) < 0.01 && qAbs(got.y() - rect.y()) < 0.01
                 && qAbs(got.width() - rect.width()) < 0.01 && qAbs(got.height() - rect.height()) < 0.01,
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(got.x()).arg(got.y()).arg(got.width()).arg(got.height())));
}

void TestVideoPictureWidget::framesFromAnotherThread()
{
    VideoPictureWidget widget;
    widget.resize(160, 90);
    widget.show();
    QThread *producer = QThread::create([&widget] {
        for (int i = 0; i < 200; ++i) {
            // Each round fills the back buffer and then presents it while the main thread keeps
            // reading and repainting.
            QImage *buffer = widget.backBuffer(QSize(16, 9), QImage::Format_RGB32);
            buffer->fill(QColor(i % 256, 0, 0));
            widget.presentBackBuffer();
        }
    });
    producer->start();
    while (!producer->isFinished()) {
        // Reading and painting while the producer swaps.
        const QImage frame = widget.currentFrame();
        // The frame is null before the first present. After that it must never show a size other
        // than the one presented.
        QVERIFY(frame.isNull() || frame.size() == QSize(16, 9));
        widget.repaint();
        QCoreApplication::processEvents();
    }
    producer->wait();
    delete producer;
    QCOMPARE(widget.framesPresented(), 200);
    // The last round has i = 199, so red 199 is what remains on screen.
    QCOMPARE(widget.currentFrame().pixelColor(0, 0), QColor(199, 0, 0));
    widget.clear();
    QVERIFY(widget.currentFrame().isNull());
}

void TestVideoPictureWidget::paintsCropAndAspect()
{
    VideoPictureWidget widget;
    widget.resize(200, 100);
    // Left half red, right half blue.
    QImage *buffer = widget.backBuffer(QSize(200, 100), QImage::Format_RGB32);
    buffer->fill(Qt::red);
    for (int y = 0; y < 100; ++y)
        for (int x = 100; x < 200; ++x)
            buffer->setPixel(x, y, qRgb(0, 0, 255));
    widget.presentBackBuffer();

    // grab draws through the paint path even though the widget was never shown.
    QImage shot = widget.grab().toImage();
    QCOMPARE(shot.pixelColor(5, 50), QColor(Qt::red));
    QCOMPARE(shot.pixelColor(195, 50), QColor(Qt::blue));

    // Cropped to 1:1 the middle square fills the height, with black bars at the sides.
    widget.setCropGeometry(QStringLiteral("1:1"));
    shot = widget.grab().toImage();
    QCOMPARE(shot.pixelColor(5, 50), QColor(Qt::black));
    QCOMPARE(shot.pixelColor(60, 50), QColor(Qt::red));
    QCOMPARE(shot.pixelColor(140, 50), QColor(Qt::blue));

    // Filled, the square covers the width: no bars.
    widget.setFill(true);
    shot = widget.grab().toImage();
    QCOMPARE(shot.pixelColor(5, 50), QColor(Qt::red));

    // Shown at 4:1 without crop or fill: bars above and below.
    widget.setFill(false);
    widget.setCropGeometry(QString());
    // 4:1 in a 200 × 100 view draws the picture at 200 × 50 from y 25 to 75, leaving black above
    // and below.
    widget.setAspectRatio(QStringLiteral("4:1"));
    shot = widget.grab().toImage();
    QCOMPARE(shot.pixelColor(50, 5), QColor(Qt::black));
    QCOMPARE(shot.pixelColor(50, 50), QColor(Qt::red));
}

void TestVideoPictureWidget::paddedPictureKeepsItsShape()
{
    VideoPictureWidget widget;
    // 98 rows stand for a decoder buffer padded below the picture. setPictureSize then trims the
    // current frame to 160 × 90.
    QImage *buffer = widget.backBuffer(QSize(160, 98), QImage::Format_RGB32);
    buffer->fill(Qt::green);
    widget.presentBackBuffer();
    QCOMPARE(widget.currentFrame().size(), QSize(160, 98));
    widget.setPictureSize(QSize(160, 90));
    QCOMPARE(widget.currentFrame().size(), QSize(160, 90));
    QCOMPARE(widget.currentFrame().pixelColor(80, 45), QColor(Qt::green));
}

// Widgets are used, so this main creates a full application.
QTEST_MAIN(TestVideoPictureWidget)
#include "tst_VideoPictureWidget.moc"
