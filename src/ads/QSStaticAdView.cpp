/*
 * Shows the house-ad banner: a button whose tagline is picked at random from an advert list and
 * replaced on a repeating timer. The list starts as the bundled resource or a copy downloaded
 * earlier into the settings store. A stored copy older than the list lifetime, or dated in the
 * future, starts a fetch, and a usable download replaces both the list in use and the stored copy
 * with its time. tryLoad() builds a new button, fits its title into the part of the view its
 * window shows, and folds a picture of the old one away. Event filters on the ancestors re-place
 * the title when moves or resizes change that part, and a click opens only http or https
 * addresses.
 */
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
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QPainter>

QS_DEFINE_LOGGING(QSStaticAdView, 7)

// The layer's resources live in a static library in the application: registered on first use.
static void registerAdsResources()
{
    // The static local's initializer runs Q_INIT_RESOURCE once, however often advertListResource()
    // is called.
    static const bool registered = [] {
        Q_INIT_RESOURCE(ads_resources);
        return true;
    }();
    Q_UNUSED(registered)
}

namespace {
QString &resourceOverride()
{
    // Empty means the bundled path; only setAdvertListResourceForTesting() sets it.
    static QString path;
    return path;
}

QString translated(const QString &text)
{
    // The tagline's own text is the lookup key in the QSStaticAdView context; with no translation
    // installed it comes back unchanged.
    return QCoreApplication::translate("QSStaticAdView", text.toUtf8().constData());
}

const QMargins TitleInsets(5, 2, 5, 2);
constexpr double TitleMaxSize = 20.0;

// Whether the text, wrapped at the area's width in the label's font, fits the area.
bool fitsIn(const QString &text, const Label *label, const QSize &area)
{
    // The box is as wide as the area and practically unbounded in height, so the bounding rect
    // reports the height that wrapping needs; the half-point slack absorbs fractional rounding.
    const QRectF needed = QFontMetricsF(label->font())
                              .boundingRect(QRectF(0, 0, area.width(), 1e6), Qt::AlignCenter | Qt::TextWordWrap, text);
    return needed.width() <= area.width() + 0.5 && needed.height() <= area.height() + 0.5;
}

// The longest run of whole words from the start of the text that fits with an ellipsis after it.
QString elidedToFit(const QString &text, const Label *label, const QSize &area)
{
    const QString ellipsis(QChar(0x2026));
    QList<qsizetype> ends;
    // Records each space that follows a non-space, so text.left(end) is a whole number of words;
    // "Try our app" gives ends 3 and 7, and the full text is never a candidate.
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text.at(i).isSpace() && !text.at(i - 1).isSpace())
            ends.append(i);
    }
    qsizetype low = 0;
    qsizetype high = ends.size();
    // Binary search on the number of words kept, assuming a longer prefix never fits where a
    // shorter one fails. The upper middle keeps the loop moving when high is low+1. With ends
    // {3,7}: low 0, high 2, middle 1 tests "Try…"; if it fits, middle 2 tests "Try our…".
    while (low < high) {
        const qsizetype middle = (low + high + 1) / 2;
        if (fitsIn(text.left(ends.at(middle - 1)) + ellipsis, label, area))
            low = middle;
        else
            high = middle - 1;
    }
    // When not even the first word fits, only the ellipsis is shown.
    return low == 0 ? ellipsis : text.left(ends.at(low - 1)) + ellipsis;
}

// Only addresses on the web leave for an advert: never the application's own schemes.
bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // A host is required as well as the scheme, so "http:" alone is rejected.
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
    // The list is chosen, and any refresh fetch started, as soon as the view is made, before it is
    // shown anywhere.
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
    // Only the shape is checked: a map whose "adverts" entry is a list; the entries inside are not
    // examined.
    return list.typeId() == QMetaType::QVariantMap && list.toMap().value(QStringLiteral("adverts")).typeId() == QMetaType::QVariantList;
}

void QSStaticAdView::loadTaglines()
{
    QFile file(advertListResource());
    QVariantMap resourceList;
    if (file.open(QIODevice::ReadOnly))
        resourceList = QSJson::qsJsonObject(file.readAll()).toMap();
    // A missing or unparsable bundle is logged, but a usable downloaded copy is still used.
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
    // The fallback address comes from the bundled list, not from the downloaded one in use.
    QString address = AdsConfiguration::advertListAddress();
    if (address.isEmpty())
        address = resourceList.value(QStringLiteral("adUrl")).toString();
    // With no address at all, no fetch is made and the current list stays.
    if (!address.isEmpty())
        fetchNewerList(address);
}

void QSStaticAdView::fetchNewerList(const QString &address)
{
    // The fetch can finish after this view is deleted; the QPointer turns that into a no-op.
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
        // The new list is used from the next tryLoad(); storing it with the time lets a later
        // loadTaglines() judge its age.
        self->adDictionary_ = list.toMap();
        SettingsStore::standard().setObject(list, DownloadedAdvertsKey);
        SettingsStore::standard().setObject(Clock::current().now(), DownloadedAdvertTimeKey);
    });
}

QString QSStaticAdView::currentTagline() const
{
    const QVariant lines = currentAd_.value(QStringLiteral("lines"));
    // An advert gives either "lines", each translated alone and joined by newlines, or a single
    // "text"; "lines" wins when it is a list.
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
    // Each call makes a new button filling the view; tryLoad() retires the previous one.
    auto *b = new Button(this);
    b->setGeometry(rect());
    Label *label = b->titleLabel();
    QFont font = label->font();
    // Starts large and lets the label shrink to 0.16 of it (50 down to 8 points) to fit.
    font.setPointSizeF(50);
    label->setFont(font);
    label->setTextAlignment(Qt::AlignCenter);
    label->setTextColor(textColour_);
    b->setTitleColor(textColour_);
    label->setLineBreakMode(Label::LineBreakMode::WordWrap);
    label->setNumberOfLines(0);
    label->setMinimumScaleFactor(0.16);
    // A zero-offset shadow draws a glow round the text in the shadow colour.
    auto *glow = new QGraphicsDropShadowEffect(label);
    glow->setColor(shadowColour_);
    glow->setBlurRadius(8.0);
    glow->setOffset(0, 0);
    label->setGraphicsEffect(glow);
    b->setTitleEdgeInsets(TitleInsets);
    UIViewQS::setBorderWidth(b, 2.0, borderColour_);
    b->setShowsTouchWhenHighlighted(true);
    QPointer<QSStaticAdView> self(this);
    // A tap after the view is gone does nothing.
    UIControlQSBlockButton::setTapBlock(b, [self]() {
        if (self)
            self->doAction();
    });
    return b;
}

QRect QSStaticAdView::shownPart() const
{
    // Climbs to the window, intersecting with each parent's rect in this view's coordinates, which
    // starts at -origin. Example: a 320-wide view at x=-100 in a 320-wide parent keeps x 100..319.
    QRect part = rect();
    // This view's origin in the ancestor reached so far.
    QPoint origin;
    for (const QWidget *w = this; !w->isWindow() && w->parentWidget(); w = w->parentWidget()) {
        origin += w->pos();
        part &= QRect(-origin, w->parentWidget()->size());
    }
    return part;
}

void QSStaticAdView::placeTitle(Button *b)
{
    if (!b)
        return;
    const QRect part = shownPart();
    // Remembered so that the event handlers re-place the title only when the shown part changes.
    placedIn_ = part;
    const QString title = currentTagline();
    // A button with no size yet gets the plain title; resizeEvent() places it again once it has a
    // size.
    if (b->size().isEmpty()) {
        b->setTitle(title);
        return;
    }
    // A drawer open beside the player hides part of the strip: the tagline stays in what is left.
    QMargins hidden;
    if (!part.isEmpty())
        hidden = QMargins(part.left(), part.top(), width() - 1 - part.right(), height() - 1 - part.bottom());
    b->setTitleEdgeInsets(TitleInsets + hidden);
    b->setTitle(title);
    UIButtonQS::resizeMultilineWithMaxSize(b, TitleMaxSize);
    // After the helper sizes the title with TitleMaxSize as its limit, the text is checked in the
    // label's resulting font and elided only if it still overflows.
    const QSize area = b->rect().marginsRemoved(b->titleEdgeInsets()).size();
    if (!title.isEmpty() && !area.isEmpty() && !fitsIn(title, b->titleLabel(), area))
        b->setTitle(elidedToFit(title, b->titleLabel(), area));
}

void QSStaticAdView::tryLoad()
{
    Button *previous = button_;
    Button *next = buttonForDisplay();
    // Picked before placeTitle(), which reads currentAd_ for the tagline.
    currentAd_ = NSArrayQS::randomObject(adDictionary_.value(QStringLiteral("adverts")).toList()).toMap();
    placeTitle(next);
    next->show();
    if (previous) {
        // The old tagline folds away to the left over the new one, as a picture of itself: its
        // text does not wrap again as it narrows.
        endFlip();
        QPointer<Button> old(previous);
        const Image card = Image::drawn(QSizeF(previous->size()), [old](QPainter &painter) {
            // If the old button is gone, nothing is drawn.
            if (!old)
                return;
            // On the strip's black, so the new tagline shows only where the old one has gone.
            painter.fillRect(old->rect(), Qt::black);
            old->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        });
        auto *picture = new ImageView(card, this);
        picture->setContentMode(ImageView::ContentMode::ScaleToFill);
        // Clicks pass through the picture to the new button beneath it.
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        const QRect start = previous->geometry();
        picture->setGeometry(start);
        picture->show();
        // The real button hides at once and is deleted later, once the picture has taken its
        // place.
        previous->hide();
        previous->deleteLater();
        flipping_ = picture;
        QPointer<QWidget> folding(picture);
        Animations::animate(
            picture, 0.0, 1.0, flipSeconds,
            [folding, start](const QVariant &value) {
                if (folding)
                    folding->setGeometry(start.x(), start.y(), qRound(start.width() * (1.0 - value.toDouble())),
                                         start.height());
            },
            [folding](bool) {
                if (folding)
                    folding->deleteLater();
            });
    }
    button_ = next;
    // Keeps a timer running even when tryLoad() was not called by the timer.
    ensureTimer();
}

void QSStaticAdView::endFlip()
{
    if (flipping_) {
        flipping_->hide();
        flipping_->deleteLater();
    }
    flipping_ = nullptr;
}

void QSStaticAdView::watchAncestors()
{
    // Filters on the old chain come off first, so after reparenting no widget that is no longer
    // above this view keeps one.
    for (const QPointer<QWidget> &ancestor : std::as_const(ancestors_)) {
        if (ancestor)
            ancestor->removeEventFilter(this);
    }
    ancestors_.clear();
    // The window is watched too, since its size bounds the shown part; the climb stops there.
    for (QWidget *w = parentWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        w->installEventFilter(this);
        ancestors_.append(w);
    }
}

bool QSStaticAdView::event(QEvent *event)
{
    // Showing or reparenting can change the chain or the shown part; the title is re-placed only
    // if that part differs.
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange) {
        watchAncestors();
        if (button_ && shownPart() != placedIn_)
            placeTitle(button_);
    }
    return QSAdView::event(event);
}

bool QSStaticAdView::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        // A move or resize of any ancestor can slide part of the view out of the window; comparing
        // with placedIn_ skips the layout when nothing changed.
        if (button_ && shownPart() != placedIn_)
            placeTitle(button_);
        break;
    case QEvent::ParentChange:
        // An ancestor with a new parent changes the chain above this view.
        watchAncestors();
        break;
    default:
        break;
    }
    return QSAdView::eventFilter(watched, event);
}

void QSStaticAdView::ensureTimer()
{
    // At most one repeating timer, so callers may call this freely.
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
    // Already refreshing: a second call does not change the advert early.
    if (refreshTimer_)
        return;
    ensureTimer();
    // Shows an advert at once rather than after the first 20 s.
    tryLoad();
}

void QSStaticAdView::stopRefresh()
{
    if (refreshTimer_)
        refreshTimer_->invalidate();
    // Reset after invalidate so that isRefreshing() reports false and the next startRefresh()
    // makes a new timer.
    refreshTimer_.reset();
}

void QSStaticAdView::pause()
{
    stopRefresh();
}

void QSStaticAdView::stop()
{
    stopRefresh();
    // Unlike pause(), this clears the advert and its title, so a later click falls back to the
    // list's "defaultUrl".
    currentAd_.clear();
    if (button_)
        button_->setTitle(QString());
}

void QSStaticAdView::reload()
{
    // Nothing to do: the timer already changes the advert.
    QSLogVerbose("house adverts rotate by themselves");
}

void QSStaticAdView::willMoveToSuperview(QWidget *view)
{
    // Rotation runs only while the view sits in another; a null view means removal.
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
    // The advert's own "url" first, then the list's "defaultUrl". An empty result or a non-web
    // address opens nothing, and only the non-empty case is logged.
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
    // A picture of the old size has nothing left to show.
    endFlip();
    if (button_) {
        button_->setGeometry(rect());
        placeTitle(button_);
    }
}

void QSStaticAdView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The black shows wherever the button's content leaves gaps; the flip picture is filled with
    // the same black.
    painter.fillRect(rect(), Qt::black);
}
