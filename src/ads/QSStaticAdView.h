#pragma once

#include "ads/QSAdView.h"
#include "platform/ui/Button.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QVariantMap>
#include <memory>

class AdvertListFetcher;
class NSTimerQSBlockTimer;

// The house-ad banner: one of the maker's own taglines at a time, taken at random from the
// advert list and changed every 20 s with a flip; a click opens the advert's address outside.
// The list is the bundled "iPhoneAdverts.txt", or the copy downloaded (over https, at most once a
// day) into the standard settings. It rotates only while it is in a view. Main thread only.
class QSStaticAdView final : public QSAdView
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    static inline const QString DownloadedAdvertsKey = QStringLiteral("QSDownloadedAdverts");
    // The key is spelled so.
    static inline const QString DownloadedAdvertTimeKey = QStringLiteral("QSDownloadeAdvertTime");
    static constexpr double refreshSeconds = 20.0;
    static constexpr double listLifetimeSeconds = 86400.0;
    static constexpr double flipSeconds = 0.5;

    explicit QSStaticAdView(const QRect &frame, QWidget *parent = nullptr);
    ~QSStaticAdView() override;

    QColor textColour() const { return textColour_; }
    QColor borderColour() const { return borderColour_; }
    QColor shadowColour() const { return shadowColour_; }
    Button *button() const { return button_; }
    QVariantMap adDictionary() const { return adDictionary_; }
    QVariantMap currentAd() const { return currentAd_; }
    bool isRefreshing() const { return refreshTimer_ != nullptr; }

    void loadTaglines();
    void tryLoad() override;
    void startRefresh();
    void stopRefresh();
    void pause() override;
    void stop() override;
    bool isReady() override { return true; }
    void reload() override;

    QString currentTagline() const;
    Button *buttonForDisplay();
    void doAction();

    // The bundled list's resource path (test-only replacement; empty restores the bundled one).
    static QString advertListResource();
    static void setAdvertListResourceForTesting(const QString &path);

    // The part of the view its window shows, in its own coordinates: the whole view, unless a
    // drawer beside the player (or a slide) has moved part of it out of the window.
    QRect shownPart() const;

protected:
    void willMoveToSuperview(QWidget *view) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    static bool isUsableList(const QVariant &list);
    void fetchNewerList(const QString &address);
    void ensureTimer();
    // Lays the tagline out in the shown part of the button, fitted, ending with an ellipsis when
    // even the smallest size leaves no room for all of it.
    void placeTitle(Button *button);
    // Follows the moves of the views it sits in, which change the part shown.
    void watchAncestors();
    // The old tagline's flip ends at once (the view changed size under it).
    void endFlip();

    QColor textColour_;
    QColor borderColour_;
    QColor shadowColour_;
    QPointer<Button> button_;
    QVariantMap adDictionary_;
    QVariantMap currentAd_;
    std::shared_ptr<NSTimerQSBlockTimer> refreshTimer_;
    AdvertListFetcher *fetcher_ = nullptr;
    // A picture of the old tagline while it flips away.
    QPointer<QWidget> flipping_;
    QList<QPointer<QWidget>> ancestors_;
    QRect placedIn_;
};
