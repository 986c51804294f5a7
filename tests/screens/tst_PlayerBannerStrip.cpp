#include "ads/QSAdViewMediation.h"
#include "ads/QSPlayerAds.h"
#include "ads/QSStaticAdView.h"
#include "ads/QSVideoAd.h"
#include "fixtures/MediaMaker.h"
#include "foundation/QSGroupUserDefaults.h"
#include "foundation/QSJson.h"
#include "library/movies/StreamMovie.h"
#include "platform/DeviceProfile.h"
#include "platform/SettingsStore.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "player/BaseMovieVCHelper.h"
#include "player/VideoPictureWidget.h"
#include "player/overlay/MovieControlView.h"
#include "player/vlc/VLCMovieViewController.h"
#include "screens/player/GesturesViewController.h"
#include "screens/player/VLCSettingsViewController.h"
#include "screens/shell/HubController.h"
#include "screens/shell/HubMovieScreens.h"
#include "screens/shell/QSDrawerController.h"
#include "screens/shell/QSWindow.h"
#include "support/ScreenshotWriter.h"
#include "support/TempDataRoot.h"

#include <QAbstractButton>
#include <QFile>
#include <QFontMetricsF>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The part of a widget that its window shows: its rectangle cut by each view it sits in, in the
// window's coordinates.
QRect shownInWindow(const QWidget *widget)
{
    const QWidget *window = widget->window();
    QRect shown(widget->mapTo(window, QPoint(0, 0)), widget->size());
    for (const QWidget *w = widget->parentWidget(); w && w != window; w = w->parentWidget())
        shown &= QRect(w->mapTo(window, QPoint(0, 0)), w->size());
    return shown & window->rect();
}

// Where a label's wrapped text is drawn, in the window's coordinates.
QRectF textInWindow(const Label *label)
{
    const QRectF text = QFontMetricsF(label->displayedFont())
                            .boundingRect(QRectF(label->rect()), Qt::AlignCenter | Qt::TextWordWrap, label->text());
    return text.translated(label->mapTo(label->window(), QPoint(0, 0)));
}
} // namespace

// The banner strip under the libvlc player of the application's window, with the house ad showing
// the longest tagline the application ships: the tagline is drawn whole, or ends with an ellipsis,
// inside the part of the strip the window shows, also while the player's settings drawer covers
// part of the player.
class TestPlayerBannerStrip : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void taglineStaysInView_data();
    void taglineStaysInView();

private:
    // The house ad's tagline lies inside what the window shows of the strip, not cut anywhere.
    void checkTaglineShown(const QString &when);

    QTemporaryDir dir_;
    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<HubMovieScreens> screens_;
    QString longest_;
};

void TestPlayerBannerStrip::initTestCase()
{
    QVERIFY(dir_.isValid());
    root_ = std::make_unique<TempDataRoot>();
    SettingsStore::resetSharedForTesting();
    QSGroupUserDefaults::resetForTesting();
    QVERIFY(QSGroupUserDefaults::groupDefaultsWithId(QStringLiteral("group.test")));
    MediaMaker::ClipOptions clip;
    clip.seconds = 60;
    QString error;
    QVERIFY2(MediaMaker::makeClip(dir_.filePath(QStringLiteral("clip.mkv")), clip, &error), qPrintable(error));

    // The house ad shows only the longest of the shipped taglines.
    QFile shipped(QSStaticAdView::advertListResource());
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    QVariantMap longestAdvert;
    const QVariantList adverts = QSJson::qsJsonObject(shipped.readAll()).toMap().value(QStringLiteral("adverts")).toList();
    for (const QVariant &advert : adverts) {
        const QVariantMap map = advert.toMap();
        const QString text = map.contains(QStringLiteral("lines")) ? map.value(QStringLiteral("lines")).toStringList().join('\n')
                                                                   : map.value(QStringLiteral("text")).toString();
        if (text.size() > longest_.size()) {
            longest_ = text;
            longestAdvert = map;
        }
    }
    QVERIFY(longest_.size() > 40);
    QFile list(dir_.filePath(QStringLiteral("adverts.txt")));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write(QSJson::qsJsonString(QVariantMap{{QStringLiteral("adverts"), QVariantList{longestAdvert}}}).toUtf8());
    list.close();
    QSStaticAdView::setAdvertListResourceForTesting(list.fileName());

    Animations::setEnabled(false);
    QSPlayerAds::install();
    SettingsStore::standard().setBool(false, BaseMovieVCHelper::EnableVideoAdvertKey);
}

void TestPlayerBannerStrip::cleanupTestCase()
{
    QSPlayerAds::uninstallForTesting();
    VLCMovieViewController::resetSharedForTesting();
    VLCSettingsViewController::resetForTesting();
    GesturesViewController::resetForTesting();
    screens_.reset();
    HubController::resetForTesting();
    QSWindow::resetForTesting();
    QSVideoAd::resetForTesting();
    QSStaticAdView::setAdvertListResourceForTesting(QString());
    DeviceProfile::resetForTesting();
    QSGroupUserDefaults::resetForTesting();
    SettingsStore::resetSharedForTesting();
    Animations::setEnabled(true);
    root_.reset();
}

void TestPlayerBannerStrip::checkTaglineShown(const QString &when)
{
    QSStaticAdView *house = QSPlayerAds::strip()->quellmoorStaticBanner();
    QVERIFY(house->isVisible());
    Label *label = house->button()->titleLabel();
    const QString text = label->text();
    const bool whole = text == longest_;
    const bool elided = text.endsWith(QChar(0x2026)) && longest_.startsWith(text.chopped(1)) && text.size() > 1;
    QVERIFY2(whole || elided, qPrintable(when + QStringLiteral(": ") + text));
    const QRect shown = shownInWindow(label);
    const QRectF drawn = textInWindow(label);
    QVERIFY2(QRectF(shown).adjusted(-0.5, -0.5, 0.5, 0.5).contains(drawn),
             qPrintable(QStringLiteral("%1: text at %2,%3 %4x%5 outside the shown %6,%7 %8x%9")
                            .arg(when)
                            .arg(drawn.x())
                            .arg(drawn.y())
                            .arg(drawn.width())
                            .arg(drawn.height())
                            .arg(shown.x())
                            .arg(shown.y())
                            .arg(shown.width())
                            .arg(shown.height())));
}

void TestPlayerBannerStrip::taglineStaysInView_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("name");
    QTest::newRow("phone") << ScreenshotWriter::Phone << QStringLiteral("phone");
    QTest::newRow("tablet") << ScreenshotWriter::Tablet << QStringLiteral("tablet");
}

void TestPlayerBannerStrip::taglineStaysInView()
{
    QFETCH(QSize, size);
    QFETCH(QString, name);
    QSWindow &window = QSWindow::sharedInstance();
    window.resize(size);
    HubController &hub = HubController::sharedInstance();
    window.setRootScreen(hub.drawerController());
    window.makeKeyAndVisible();
    if (!screens_) {
        screens_ = std::make_unique<HubMovieScreens>();
        screens_->install();
    }
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto movie = std::make_shared<StreamMovie>(QUrl::fromLocalFile(dir_.filePath(QStringLiteral("clip.mkv"))),
                                               QStringLiteral("Clip"));
    movie->setPlayWithVLC(true);
    movie->configureAndPushMovieViewController();
    VLCMovieViewController *player = VLCMovieViewController::sharedInstance();
    QTRY_VERIFY_WITH_TIMEOUT(screens_->isPlayerShown(MovieScreens::Player::Vlc), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(player->pictureView()->framesPresented() > 0, 20000);
    QSAdViewMediation *strip = QSPlayerAds::strip();
    QTRY_COMPARE(strip->width(), size.width());
    checkTaglineShown(QStringLiteral("drawer closed"));

    // The settings drawer slides the player aside: the strip's left part leaves the window.
    MovieControlView *overlay = player->helper()->controlView();
    overlay->show();
    auto *settings = overlay->findChild<QAbstractButton *>(QStringLiteral("912-gears.png"));
    QVERIFY(settings);
    QTest::mouseClick(settings, Qt::LeftButton);
    QTRY_COMPARE(hub.drawerController()->openSide(), DrawerController::Side::Right);
    QTRY_VERIFY(shownInWindow(strip).width() < strip->width());
    checkTaglineShown(QStringLiteral("drawer open"));
    QVERIFY(!ScreenshotWriter::write(&window, QStringLiteral("PlayerBannerDrawer"), size, name).isEmpty());

    hub.hideDrawersAndPopovers();
    QTRY_COMPARE(hub.drawerController()->openSide(), DrawerController::Side::None);
    QTRY_COMPARE(shownInWindow(strip).width(), strip->width());
    checkTaglineShown(QStringLiteral("drawer closed again"));
    QVERIFY(!ScreenshotWriter::write(&window, QStringLiteral("PlayerBanner"), size, name).isEmpty());
    screens_->popPlayer(player);
    QTRY_VERIFY_WITH_TIMEOUT(!screens_->isPlayerShown(MovieScreens::Player::Vlc), 15000);
}

QTEST_MAIN(TestPlayerBannerStrip)
#include "tst_PlayerBannerStrip.moc"
