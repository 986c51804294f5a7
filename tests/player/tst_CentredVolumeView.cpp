/*
 * Checks a volume view variant against the plain VolumeView. For each size, its slider rectangle
 * must be the plain one moved 5 points up, and the plain one must span the full width and sit
 * centred vertically. A second test checks that the slider shows and sets a volume level through a
 * SystemVolume that reads and writes a float owned by the test.
 */
#include "player/SystemVolume.h"
#include "player/overlay/CentredVolumeView.h"

#include <QSlider>
#include <QTest>
#include <cmath>

namespace {
// Reads and writes the test's float through a pointer, so the test can change the level behind the
// view and see what the view sets; the float must outlive this object.
class RecordingVolume final : public SystemVolume
{
public:
    explicit RecordingVolume(float *level)
        : level_(level)
    {
    }
    float volume() override { return *level_; }
    void setVolume(float volume) override { *level_ = volume; }

private:
    float *level_;
};
} // namespace

// The volume view variant whose slider sits 5 points above the plain view's.
class TestCentredVolumeView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sliderSitsFivePointsHigher_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("the panel's 34 points") << QSize(200, 34);
        QTest::newRow("tall") << QSize(320, 120);
        // A height of 10 is below the slider's own, and the 5-point offset must still hold.
        QTest::newRow("lower than the slider") << QSize(90, 10);
    }
    void sliderSitsFivePointsHigher()
    {
        QFETCH(QSize, size);
        float level = 0.5f;
        VolumeView plain(std::make_unique<RecordingVolume>(&level));
        CentredVolumeView centred(std::make_unique<RecordingVolume>(&level));
        // The cast gives the braced list one element type, VolumeView *, so the range-for can
        // deduce it.
        for (VolumeView *view : {&plain, static_cast<VolumeView *>(&centred)}) {
            view->resize(size);
            view->show();
            QVERIFY(QTest::qWaitForWindowExposed(view));
        }
        const QRect bounds(QPoint(0, 0), size);
        const QRect plainRect = plain.volumeSliderRectForBounds(bounds);
        QCOMPARE(centred.volumeSliderRectForBounds(bounds), plainRect.translated(0, -5));
        // The plain one: across the whole width, centred vertically.
        QCOMPARE(plainRect.width(), size.width());
        QVERIFY(qAbs(plainRect.center().y() - bounds.center().y()) <= 1);
        // QTRY_COMPARE retries while events run, since the slider's geometry may be applied after
        // show.
        QTRY_COMPARE(centred.volumeSlider()->geometry(), plainRect.translated(0, -5));
        QTRY_COMPARE(plain.volumeSlider()->geometry(), plainRect);
    }

    void sliderShowsAndSetsTheVolume()
    {
        float level = 0.3f;
        CentredVolumeView view(std::make_unique<RecordingVolume>(&level));
        view.resize(200, 34);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSlider *slider = view.volumeSlider();
        // The level maps onto the slider's 0 to 100 range, so 0.3 shows as 30.
        QCOMPARE(slider->value(), 30);
        // Changed elsewhere, shown when asked; showing it sets nothing.
        level = 0.8f;
        view.refresh();
        QCOMPARE(slider->value(), 80);
        QCOMPARE(level, 0.8f);
        // A press at the slider's left end turns the volume down.
        QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(2, slider->height() / 2));
        QVERIFY(level < 0.8f);
        // The slider's value and the level stay in step: the value is the level times 100,
        // rounded.
        QCOMPARE(slider->value(), int(std::lround(level * 100)));
        QTest::keyClick(slider, Qt::Key_End);
        // End moves the slider to its maximum of 100, which sets the level to 1.0.
        QCOMPARE(level, 1.0f);
    }
};

QTEST_MAIN(TestCentredVolumeView)
#include "tst_CentredVolumeView.moc"
