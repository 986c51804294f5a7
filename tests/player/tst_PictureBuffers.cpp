#include "player/PictureBuffers.h"

#include <QTest>
#include <vector>

// Each movie's engine and view take the same few pictures: their memory outlives the pictures, so
// that the next movie's pictures are made in it rather than in the heap anew.
class TestPictureBuffers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanupTestCase();
    void aPictureGoneLeavesItsMemoryToTheNext_data();
    void aPictureGoneLeavesItsMemoryToTheNext();
    void aCopyHoldsTheMemoryUntilItGoes();
    void atMostAMoviesPicturesAreKept();
};

void TestPictureBuffers::init()
{
    PictureBuffers::resetForTesting();
}

void TestPictureBuffers::cleanupTestCase()
{
    PictureBuffers::resetForTesting();
}

void TestPictureBuffers::aPictureGoneLeavesItsMemoryToTheNext_data()
{
    QTest::addColumn<QSize>("first");
    QTest::addColumn<QSize>("next");
    QTest::addColumn<bool>("sameMemory");
    QTest::newRow("the same size") << QSize(1920, 1080) << QSize(1920, 1080) << true;
    // libvlc gives a padded size until the movie is parsed.
    QTest::newRow("a little smaller") << QSize(1920, 1088) << QSize(1920, 1080) << true;
    QTest::newRow("far smaller") << QSize(1920, 1080) << QSize(1280, 720) << false;
    QTest::newRow("larger") << QSize(1280, 720) << QSize(1920, 1080) << false;
}

void TestPictureBuffers::aPictureGoneLeavesItsMemoryToTheNext()
{
    QFETCH(QSize, first);
    QFETCH(QSize, next);
    QFETCH(bool, sameMemory);
    PictureBuffers &buffers = PictureBuffers::sharedInstance();
    QImage picture = buffers.take(first, QImage::Format_RGB32);
    QCOMPARE(picture.size(), first);
    const uchar *memory = picture.constBits();
    picture = QImage();
    QCOMPARE(buffers.keptCount(), 1);

    QImage nextPicture = buffers.take(next, QImage::Format_RGB32);
    QCOMPARE(nextPicture.size(), next);
    QCOMPARE(nextPicture.constBits() == memory, sameMemory);
    // Laid out as a picture of QImage's own, and every pixel is there to be written.
    QCOMPARE(nextPicture.bytesPerLine(), QImage(next, QImage::Format_RGB32).bytesPerLine());
    nextPicture.fill(Qt::red);
    QCOMPARE(nextPicture.pixel(next.width() - 1, next.height() - 1), QColor(Qt::red).rgb());
}

void TestPictureBuffers::aCopyHoldsTheMemoryUntilItGoes()
{
    PictureBuffers &buffers = PictureBuffers::sharedInstance();
    QImage picture = buffers.take(QSize(1280, 720), QImage::Format_RGB32);
    const uchar *memory = picture.constBits();
    QImage shown = picture;
    picture = QImage();
    QCOMPARE(buffers.keptCount(), 0);
    QVERIFY(buffers.take(QSize(1280, 720), QImage::Format_RGB32).constBits() != memory);
    shown = QImage();
    QCOMPARE(buffers.take(QSize(1280, 720), QImage::Format_RGB32).constBits(), memory);
}

void TestPictureBuffers::atMostAMoviesPicturesAreKept()
{
    PictureBuffers &buffers = PictureBuffers::sharedInstance();
    std::vector<QImage> pictures;
    for (int i = 0; i < PictureBuffers::Kept + 2; ++i)
        pictures.push_back(buffers.take(QSize(640 * (i + 1), 360 * (i + 1)), QImage::Format_RGB32));
    pictures.clear();
    QCOMPARE(buffers.keptCount(), PictureBuffers::Kept);
}

QTEST_GUILESS_MAIN(TestPictureBuffers)
#include "tst_PictureBuffers.moc"
