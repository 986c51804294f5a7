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
#include "screens/shell/QSNavigationController.h"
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
// each tagline the application ships in turn: every tagline reads whole where it fits, and is
// otherwise visibly shortened (ending with an ellipsis after at least one word), inside the part
// of the strip the window shows, also while the player's settings drawer covers part of the player
// and when the window changes size under the open drawer.
class TestPlayerBannerStrip : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void taglinesStayInView_data();
    void taglinesStayInView();

private:
    // The window at this size, once the player and the strip have followed.
    void resizeWindow(const QSize &size);
    // The house ad shows only this advert, at once.
    void showOnly(const QVariantMap &advert);
    // The house ad's tagline is the whole text or a visible shortening of it, each of its lines
    // whole inside what the window shows of the strip; empty when it is, else what is wrong.
    QString taglineFault() const;

    QTemporaryDir dir_;
    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<HubMovieScreens> screens_;
    QList<QVariantMap> adverts_;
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

    QFile shipped(QSStaticAdView::advertListResource());
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    for (const QVariant &advert : QSJson::qsJsonObject(shipped.readAll()).toMap().value(QStringLiteral("adverts")).toList())
        adverts_ << advert.toMap();
    QVERIFY(adverts_.size() > 3);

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

void TestPlayerBannerStrip::resizeWindow(const QSize &size)
{
    QSWindow &window = QSWindow::sharedInstance();
    window.resize(size);
    QTRY_COMPARE(window.size(), size);
    QTRY_COMPARE(QSPlayerAds::strip()->width(), size.width());
}

void TestPlayerBannerStrip::showOnly(const QVariantMap &advert)
{
    QFile list(dir_.filePath(QStringLiteral("adverts.txt")));
    QVERIFY(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
    list.write(QSJson::qsJsonString(QVariantMap{{QStringLiteral("adverts"), QVariantList{advert}}}).toUtf8());
    list.close();
    QSStaticAdView::setAdvertListResourceForTesting(list.fileName());
    QSStaticAdView *house = QSPlayerAds::strip()->quellmoorStaticBanner();
    house->loadTaglines();
    house->tryLoad();
}

QString TestPlayerBannerStrip::taglineFault() const
{
    QSStaticAdView *house = QSPlayerAds::strip()->quellmoorStaticBanner();
    const QString tagline = house->currentTagline();
    Label *label = house->button()->titleLabel();
    const QString text = label->text();
    const QString what = QStringLiteral("\"%1\" for \"%2\"").arg(text, tagline);
    if (!house->isVisible() || !label->isVisible())
        return what + QStringLiteral(" is not shown");
    // Shortened after one word at least: an ellipsis alone says nothing.
    const QString kept = text.chopped(1).trimmed();
    const bool elided = text.endsWith(QChar(0x2026)) && !kept.isEmpty() && tagline.startsWith(kept);
    if (text != tagline && !elided)
        return what + QStringLiteral(" is neither the tagline nor a shortening of it");
    // Every line the label wraps the text into is drawn: none cut at a side or at the bottom.
    const QRectF needed = QFontMetricsF(label->displayedFont())
                              .boundingRect(QRectF(0, 0, label->width(), 1e6), Qt::AlignCenter | Qt::TextWordWrap, text);
    if (needed.width() > label->width() + 0.5 || needed.height() > label->height() + 0.5)
        return what + QStringLiteral(" needs %1x%2, the label is %3x%4")
                          .arg(needed.width())
                          .arg(needed.height())
                          .arg(label->width())
                          .arg(label->height());
    const QRect shown = shownInWindow(label);
    const QRectF drawn = textInWindow(label);
    if (!QRectF(shown).adjusted(-0.5, -0.5, 0.5, 0.5).contains(drawn))
        return what + QStringLiteral(" is drawn at %1,%2 %3x%4, outside the shown %5,%6 %7x%8")
                          .arg(drawn.x())
                          .arg(drawn.y())
                          .arg(drawn.width())
                          .arg(drawn.height())
                          .arg(shown.x())
                          .arg(shown.y())
                          .arg(shown.width())
                          .arg(shown.height());
    return {};
}

void TestPlayerBannerStrip::taglinesStayInView_data()
{
    // The size the drawer opens at, then the size the window is given with the drawer open.
    QTest::addColumn<QSize>("openAt");
    QTest::addColumn<QSize>("resizedTo");
    const QSize middle(800, 700);
    QTest::newRow("phone") << ScreenshotWriter::Phone << ScreenshotWriter::Phone;
    QTest::newRow("800x700") << middle << middle;
    QTest::newRow("tablet") << ScreenshotWriter::Tablet << ScreenshotWriter::Tablet;
    QTest::newRow("tablet, then phone") << ScreenshotWriter::Tablet << ScreenshotWriter::Phone;
    QTest::newRow("phone, then 800x700") << ScreenshotWriter::Phone << middle;
    QTest::newRow("phone, then tablet") << ScreenshotWriter::Phone << ScreenshotWriter::Tablet;
}

void TestPlayerBannerStrip::taglinesStayInView()
{
    QFETCH(QSize, openAt);
    QFETCH(QSize, resizedTo);
    QSWindow &window = QSWindow::sharedInstance();
    window.resize(openAt);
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
    resizeWindow(openAt);
    // Every fault of every tagline, all said at once.
    QStringList faults;
    const auto checkEach = [&](const QString &when, const QSize &shownAt, const QSize &checkedAt) {
        for (const QVariantMap &advert : std::as_const(adverts_)) {
            resizeWindow(shownAt);
            showOnly(advert);
            resizeWindow(checkedAt);
            const QString fault = taglineFault();
            if (!fault.isEmpty())
                faults << when + QStringLiteral(": ") + fault;
        }
    };
    checkEach(QStringLiteral("drawer closed"), openAt, openAt);

    // The settings drawer slides the player aside: the strip's left part leaves the window.
    MovieControlView *overlay = player->helper()->controlView();
    overlay->show();
    auto *settings = overlay->findChild<QAbstractButton *>(QStringLiteral("912-gears.png"));
    QVERIFY(settings);
    QTest::mouseClick(settings, Qt::LeftButton);
    QTRY_COMPARE(hub.drawerController()->openSide(), DrawerController::Side::Right);
    QSAdViewMediation *strip = QSPlayerAds::strip();
    QTRY_VERIFY(shownInWindow(strip).width() < strip->width());
    checkEach(QStringLiteral("drawer open"), openAt, resizedTo);
    // The drawer is as wide as the window's kind allows, whatever size it opened at.
    const int drawerWidth = hub.rightNavController()->view()->width();
    const int widest = DeviceProfile::idiomForSize(resizedTo) == DeviceProfile::Idiom::Tablet ? 350 : 250;
    if (drawerWidth > widest)
        faults << QStringLiteral("the drawer is %1 wide, at most %2 at %3x%4")
                      .arg(drawerWidth)
                      .arg(widest)
                      .arg(resizedTo.width())
                      .arg(resizedTo.height());
    const QString name = QString(QTest::currentDataTag()).remove(QLatin1Char(' ')).replace(QLatin1Char(','), QLatin1Char('-'));
    for (const QVariantMap &advert : std::as_const(adverts_)) {
        // The longest tagline, and the one that lost its last line, for a look.
        if (advert.value(QStringLiteral("fTag")) == QLatin1String("houseAdGestures")
            || advert.value(QStringLiteral("fTag")) == QLatin1String("houseAdBookmarks")) {
            resizeWindow(openAt);
            showOnly(advert);
            resizeWindow(resizedTo);
            const QString tag = advert.value(QStringLiteral("fTag")).toString().mid(7);
            QVERIFY(!ScreenshotWriter::write(&window, QStringLiteral("PlayerBannerDrawer-") + tag, resizedTo, name).isEmpty());
        }
    }

    hub.hideDrawersAndPopovers();
    QTRY_COMPARE(hub.drawerController()->openSide(), DrawerController::Side::None);
    QTRY_COMPARE(shownInWindow(strip).width(), strip->width());
    checkEach(QStringLiteral("drawer closed again"), resizedTo, resizedTo);
    QVERIFY(!ScreenshotWriter::write(&window, QStringLiteral("PlayerBanner"), resizedTo, name).isEmpty());
    screens_->popPlayer(player);
    QTRY_VERIFY_WITH_TIMEOUT(!screens_->isPlayerShown(MovieScreens::Player::Vlc), 15000);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n"))));
}

QTEST_MAIN(TestPlayerBannerStrip)
#include "tst_PlayerBannerStrip.moc"
