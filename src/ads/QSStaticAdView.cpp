#include "ads/QSStaticAdView.h"

#include "ads/AdsConfiguration.h"
#include "ads/AdvertListFetcher.h"
#include "analytics/QSAnalytics.h"
#include "foundation/NSArrayQS.h"
#include "foundation/NSTimerQSBlockTimer.h"
#include "foundation/QSJson.h"
#include "foundation/QSOpenUriManager.h"
#include "foundation/UIButtonQS.h"
#include "foundation/UIControlQSBlockButton.h"
#include "foundation/UIViewQS.h"
#include "platform/Clock.h"
#include "platform/SettingsStore.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <QCoreApplication>
#include <QFile>
#include <QGraphicsDropShadowEffect>
#include <QPainter>

QS_DEFINE_LOGGING(QSStaticAdView, 7)

// The layer's resources live in a static library in the application: registered on first use.
static void registerAdsResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(ads_resources);
        return true;
    }();
    Q_UNUSED(registered)
}

namespace {
QString &resourceOverride()
{
    static QString path;
    return path;
}

QString translated(const QString &text)
{
    return QCoreApplication::translate("QSStaticAdView", text.toUtf8().constData());
}

// Only addresses on the web leave for an advert: never the application's own schemes.
bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}
} // namespace

QSStaticAdView::QSStaticAdView(const QRect &frame, QWidget *parent)
    : QSAdView(frame, parent)
    , textColour_(Qt::white)
    , borderColour_(Qt::gray)
    , shadowColour_(Qt::white)
    , fetcher_(new AdvertListFetcher(this))
{
    loadTaglines();
}

QSStaticAdView::~QSStaticAdView()
{
    stopRefresh();
}

QString QSStaticAdView::advertListResource()
{
    registerAdsResources();
    return resourceOverride().isEmpty() ? QStringLiteral(":/ads/iPhoneAdverts.txt") : resourceOverride();
}

void QSStaticAdView::setAdvertListResourceForTesting(const QString &path)
{
    resourceOverride() = path;
}

bool QSStaticAdView::isUsableList(const QVariant &list)
{
    return list.typeId() == QMetaType::QVariantMap && list.toMap().value(QStringLiteral("adverts")).typeId() == QMetaType::QVariantList;
}

void QSStaticAdView::loadTaglines()
{
    QFile file(advertListResource());
    QVariantMap resourceList;
    if (file.open(QIODevice::ReadOnly))
        resourceList = QSJson::qsJsonObject(file.readAll()).toMap();
    if (resourceList.isEmpty())
        QSLogError("the bundled advert list does not parse");

    SettingsStore &defaults = SettingsStore::standard();
    const QVariant downloaded = defaults.objectForKey(DownloadedAdvertsKey);
    if (isUsableList(downloaded)) {
        QSLogInfo("using pre-downloaded adverts");
        adDictionary_ = downloaded.toMap();
        const QDateTime fetched = defaults.objectForKey(DownloadedAdvertTimeKey).toDateTime();
        const QDateTime now = Clock::current().now();
        // A time in the future is as stale as one that is too old.
        if (fetched.isValid() && fetched <= now && fetched.secsTo(now) <= listLifetimeSeconds) {
            QSLogInfo("no need to reload");
            return;
        }
        QSLogInfo("reloading adverts");
    } else {
        QSLogInfo("using static adverts");
        adDictionary_ = resourceList;
    }
    QString address = AdsConfiguration::advertListAddress();
    if (address.isEmpty())
        address = resourceList.value(QStringLiteral("adUrl")).toString();
    if (!address.isEmpty())
        fetchNewerList(address);
}

void QSStaticAdView::fetchNewerList(const QString &address)
{
    QPointer<QSStaticAdView> self(this);
    fetcher_->fetch(QUrl(address), [self](bool ok, const QByteArray &body) {
        if (!self || !ok)
            return;
        const QVariant list = QSJson::qsJsonObject(body);
        // A list that is not a list of adverts keeps the one in use.
        if (!isUsableList(list)) {
            QSLogWarn("downloaded advert list is malformed - kept the previous one");
            return;
        }
        self->adDictionary_ = list.toMap();
        SettingsStore::standard().setObject(list, DownloadedAdvertsKey);
        SettingsStore::standard().setObject(Clock::current().now(), DownloadedAdvertTimeKey);
    });
}

QString QSStaticAdView::currentTagline() const
{
    const QVariant lines = currentAd_.value(QStringLiteral("lines"));
    if (lines.typeId() == QMetaType::QVariantList) {
        QStringList texts;
        for (const QVariant &line : lines.toList())
            texts.append(translated(line.toString()));
        return texts.join(QLatin1Char('\n'));
    }
    const QString text = currentAd_.value(QStringLiteral("text")).toString();
    return text.isEmpty() ? QString() : translated(text);
}

Button *QSStaticAdView::buttonForDisplay()
{
    auto *b = new Button(this);
    b->setGeometry(rect());
    Label *label = b->titleLabel();
    QFont font = label->font();
    font.setPointSizeF(50);
    label->setFont(font);
    label->setTextAlignment(Qt::AlignCenter);
    label->setTextColor(textColour_);
    b->setTitleColor(textColour_);
    label->setLineBreakMode(Label::LineBreakMode::WordWrap);
    label->setNumberOfLines(0);
    label->setMinimumScaleFactor(0.16);
    auto *glow = new QGraphicsDropShadowEffect(label);
    glow->setColor(shadowColour_);
    glow->setBlurRadius(8.0);
    glow->setOffset(0, 0);
    label->setGraphicsEffect(glow);
    b->setTitleEdgeInsets(QMargins(5, 2, 5, 2));
    UIViewQS::setBorderWidth(b, 2.0, borderColour_);
    b->setShowsTouchWhenHighlighted(true);
    QPointer<QSStaticAdView> self(this);
    UIControlQSBlockButton::setTapBlock(b, [self]() {
        if (self)
            self->doAction();
    });
    return b;
}

void QSStaticAdView::fitTitle(Button *b)
{
    if (b && !b->size().isEmpty())
        UIButtonQS::resizeMultilineWithMaxSize(b, 20.0);
}

void QSStaticAdView::tryLoad()
{
    Button *previous = button_;
    Button *next = buttonForDisplay();
    currentAd_ = NSArrayQS::randomObject(adDictionary_.value(QStringLiteral("adverts")).toList()).toMap();
    next->setTitle(currentTagline());
    fitTitle(next);
    next->show();
    if (previous) {
        // The old tagline folds away to the left over the new one.
        previous->raise();
        QPointer<Button> old(previous);
        const QRect start = previous->geometry();
        Animations::animate(
            previous, 0.0, 1.0, flipSeconds,
            [old, start](const QVariant &value) {
                if (old)
                    old->setGeometry(start.x(), start.y(), qRound(start.width() * (1.0 - value.toDouble())), start.height());
            },
            [old](bool) {
                if (old)
                    old->deleteLater();
            });
    }
    button_ = next;
    ensureTimer();
}

void QSStaticAdView::ensureTimer()
{
    if (refreshTimer_)
        return;
    QPointer<QSStaticAdView> self(this);
    refreshTimer_ = NSTimerQSBlockTimer::scheduledTimerWithTimeInterval(
        refreshSeconds,
        [self]() {
            if (self)
                self->tryLoad();
        },
        true);
}

void QSStaticAdView::startRefresh()
{
    if (refreshTimer_)
        return;
    ensureTimer();
    tryLoad();
}

void QSStaticAdView::stopRefresh()
{
    if (refreshTimer_)
        refreshTimer_->invalidate();
    refreshTimer_.reset();
}

void QSStaticAdView::pause()
{
    stopRefresh();
}

void QSStaticAdView::stop()
{
    stopRefresh();
    currentAd_.clear();
    if (button_)
        button_->setTitle(QString());
}

void QSStaticAdView::reload()
{
    QSLogVerbose("house adverts rotate by themselves");
}

void QSStaticAdView::willMoveToSuperview(QWidget *view)
{
    if (view) {
        QSLogInfo("static moved to superview");
        startRefresh();
    } else {
        QSLogInfo("static removed");
        stopRefresh();
    }
}

void QSStaticAdView::doAction()
{
    willLeaveApplication();
    QSAnalytics::logEvent(QStringLiteral("staticAdClicked"));
    const QString tag = currentAd_.value(QStringLiteral("fTag")).toString();
    if (!tag.isEmpty())
        QSAnalytics::logEvent(tag);
    QString address = currentAd_.value(QStringLiteral("url")).toString();
    if (address.isEmpty())
        address = adDictionary_.value(QStringLiteral("defaultUrl")).toString();
    const QUrl url(address);
    if (!isWebAddress(url)) {
        if (!address.isEmpty())
            QSLogWarn("advert address is not on the web - not opened");
        return;
    }
    QSOpenUriManager::openURL(url);
}

void QSStaticAdView::resizeEvent(QResizeEvent *event)
{
    QSAdView::resizeEvent(event);
    if (button_) {
        button_->setGeometry(rect());
        fitTitle(button_);
    }
}

void QSStaticAdView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}
