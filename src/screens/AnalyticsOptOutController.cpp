/*
 * Builds the statistics opt-out screen, a singleton created on first use. loadView lays out an
 * explanation, a check box with its label and a Read more button, plus a Done item on the
 * navigation bar. The check box starts from the stored analytics-disabled setting, inverted.
 * Tapping the box writes the inverted value back and posts a notification named after the setting.
 * Read more pushes the shared web screen onto the enclosing navigation stack, and Done dismisses
 * the presented screen this one sits in.
 */
#include "screens/AnalyticsOptOutController.h"

#include "analytics/QSAnalytics.h"
#include "foundation/NSNotificationCenterQS.h"
#include "foundation/NSUserDefaultsQS.h"
#include "foundation/UIButtonQS.h"
#include "foundation/UIControlQSBlockButton.h"
#include "foundation/UIFontQS.h"
#include "foundation/UIViewControllerQS.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"
#include "screens/WebViewController.h"
#include "screens/WrappingLabel.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/style/CheckBoxReelcastStyling.h"
#include "screens/style/UIViewReelcastStyling.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

QS_DEFINE_LOGGING(AnalyticsOptOutController, LogLevelDefault)

namespace {
AnalyticsOptOutController *&instance()
{
    // A function-local pointer, so sharedInstance and resetForTesting share one slot.
    static AnalyticsOptOutController *screen = nullptr;
    return screen;
}

constexpr int margin = 10;
constexpr int largeMargin = 20;
} // namespace

AnalyticsOptOutController &AnalyticsOptOutController::sharedInstance()
{
    if (!instance())
        instance() = new AnalyticsOptOutController;
    return *instance();
}

void AnalyticsOptOutController::resetForTesting()
{
    // Deleting and clearing the slot lets the next sharedInstance build a fresh screen.
    delete instance();
    instance() = nullptr;
}

// Nothing needs preparing before a modal presentation.
void AnalyticsOptOutController::qsWillPresentModallyWithNavController(QSNavigationController *)
{
}

void AnalyticsOptOutController::loadView()
{
    View *root = UIViewControllerQS::initialiseFlexibleView(this);
    UIViewReelcastStyling::qsSetBackground(root);
    UIViewControllerQS::qsDontHideViewUnderNavbar(this);
    setTitle(QStringLiteral("Anonymous Statistics"));
    // The callbacks hold a QPointer, so a tap after the screen is deleted does nothing.
    QPointer<AnalyticsOptOutController> self(this);
    navigationItem()->setLeftBarButtonItem(new BarButtonItem(
        QStringLiteral("Done"), BarButtonItem::Style::Done, this, [self] { if (self) self->done(); }, this));

    checkbox_ = new CheckBox(root);
    CheckBoxReelcastStyling::styleBlue(*checkbox_);
    // The box shows "send", the opposite of the stored "disabled" flag. A missing setting reads
    // false, so the box starts ticked.
    checkbox_->setSelected(!NSUserDefaultsQS::boolForKey(QLatin1String(QSAnalytics::DisabledKey)));
    // The box flips itself before its tap actions run.
    UIControlQSBlockButton::setTapBlock(checkbox_, [self] { if (self) self->checkboxChanged(); });

    readMore_ = new Button(QStringLiteral("Read more"), root);
    UIButtonQS::useWhiteStyle(readMore_);
    readMore_->setFixedSize(120, 50);
    UIControlQSBlockButton::setTapBlock(readMore_, [self] { if (self) self->doReadMore(); });

    statisticsDescription_ = new WrappingLabel(root);
    statisticsDescription_->setTextColor(Qt::white);
    statisticsDescription_->setFont(UIFontQS::qsPreferredFontForTextStyle(1));
    // Long text may shrink down to 60% of its font size before it stops fitting.
    statisticsDescription_->setMinimumScaleFactor(0.6);
    statisticsDescription_->setMinimumHeight(50);
    statisticsDescription_->setText(QStringLiteral(
        "We use third party systems to collect anonymous statistics and crash data. This helps us to fix bugs, to "
        "know what features are popular, and what device types and versions are in use. To disable this feature, "
        "simply deselect the checkbox below."));

    checkboxDescription_ = new Label(QStringLiteral("Send anonymous statistics"), root);
    checkboxDescription_->setTextColor(Qt::white);
    checkboxDescription_->setFont(UIFontQS::qsPreferredFontForTextStyle(2));

    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(0);
    layout->addWidget(statisticsDescription_);
    layout->addSpacing(largeMargin);
    auto *checkRow = new QHBoxLayout;
    checkRow->setSpacing(margin);
    checkRow->addWidget(checkbox_, 0, Qt::AlignVCenter);
    checkRow->addWidget(checkboxDescription_, 0, Qt::AlignVCenter);
    // The trailing stretch keeps the box and its label together on the left.
    checkRow->addStretch(1);
    layout->addLayout(checkRow);
    layout->addSpacing(largeMargin);
    layout->addWidget(readMore_, 0, Qt::AlignHCenter);
    // The final stretch pushes everything to the top, so extra height stays below the button.
    layout->addStretch(1);
}

void AnalyticsOptOutController::viewWillAppear(bool animated)
{
    Screen::viewWillAppear(animated);
    QSAnalytics::trackScreen(ScreenName);
}

void AnalyticsOptOutController::checkboxChanged()
{
    // The box has already flipped, so isSelected is the new choice. Unticking gives selected
    // false, and true is stored as disabled.
    NSUserDefaultsQS::setBool(!checkbox_->isSelected(), QLatin1String(QSAnalytics::DisabledKey));
    // The notification name is the settings key itself, with this screen as sender, so listeners
    // can reread the setting.
    NSNotificationCenterQS::postNotificationName(QLatin1String(QSAnalytics::DisabledKey), this);
}

void AnalyticsOptOutController::doReadMore()
{
    // Without a navigation ancestor there is nowhere to push the page, so the tap is only logged.
    auto *nav = ancestorScreen<QSNavigationController>();
    if (!nav) {
        QSLogInfo("no navigation stack to show the privacy page in");
        return;
    }
    WebViewController &web = WebViewController::sharedInstance();
    // The page is set before the push, so the web screen appears with the privacy page requested.
    web.showSitePage(PrivacyPage);
    nav->pushViewController(&web, true, 1);
}

void AnalyticsOptOutController::done()
{
    // Presented in a stack of its own: dismiss the presented screen this one sits in.
    for (Screen *screen = this; screen; screen = screen->parentScreen()) {
        // The first screen up the parent chain with a presenting screen is dismissed. If none has
        // one, Done does nothing.
        if (screen->presentingScreen()) {
            screen->dismissScreen(true);
            return;
        }
    }
}
