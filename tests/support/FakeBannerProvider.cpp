/*
 * A banner provider the test drives by hand. install() makes BannerProvider's factory build these,
 * and each one registers in the static made list so the test can reach it. The trigger methods
 * call whichever callbacks the code under test set, and do nothing for unset ones.
 */
#include "support/FakeBannerProvider.h"

#include <QPainter>

QList<FakeBannerProvider *> FakeBannerProvider::made;

namespace {
// A network advert as a person would see it: a coloured panel with a caption.
class FakeAdvertView final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(40, 110, 200));
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Network advert %1x%2").arg(width()).arg(height()));
    }
};
} // namespace

FakeBannerProvider::FakeBannerProvider(const QString &unitId, const QSize &bannerSize)
    : adUnitId(unitId)
    , size(bannerSize)
    , view_(new QWidget)
{
    view_->resize(bannerSize);
    // Listed from construction until destruction, so a test can find the provider the factory
    // made.
    made.append(this);
}

FakeBannerProvider::~FakeBannerProvider()
{
    made.removeAll(this);
    // If the view was already destroyed elsewhere, the QPointer reads null and this delete does
    // nothing.
    delete view_.data();
}

void FakeBannerProvider::install()
{
    BannerProvider::setFactory([](const QString &unitId, const QSize &bannerSize) -> std::unique_ptr<BannerProvider> {
        return std::make_unique<FakeBannerProvider>(unitId, bannerSize);
    });
}

void FakeBannerProvider::uninstall()
{
    BannerProvider::setFactory({});
}

void FakeBannerProvider::becomeReady(const QSize &advertSize)
{
    // The advert is a child of the view, so it shows inside it and is destroyed with it; adLoaded
    // runs only after the view holds it.
    auto *advert = new FakeAdvertView(view_);
    advert->resize(advertSize);
    advert->show();
    if (callbacks_.adLoaded)
        callbacks_.adLoaded();
}

void FakeBannerProvider::fail()
{
    if (callbacks_.adFailed)
        callbacks_.adFailed();
}

void FakeBannerProvider::presentScreen()
{
    if (callbacks_.willPresentScreen)
        callbacks_.willPresentScreen();
}

void FakeBannerProvider::dismissScreen()
{
    if (callbacks_.didDismissScreen)
        callbacks_.didDismissScreen();
}

void FakeBannerProvider::leaveApplication()
{
    if (callbacks_.willLeaveApplication)
        callbacks_.willLeaveApplication();
}
