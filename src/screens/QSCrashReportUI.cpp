/*
 * Builds a modal screen with a name field and an email field, both filled from the synced cloud
 * defaults when the view is built. Save writes both values back, synchronizes the store, shows a
 * confirmation alert and then calls QSCrashReportInfo::setUserDetails. Each appearance reads the
 * local analytics-disabled flag and shows or hides a red warning to match. One instance lives
 * behind a function-local pointer; it is created on demand and torn down only by resetForTesting.
 */
#include "screens/QSCrashReportUI.h"

#include "analytics/QSAnalytics.h"
#include "analytics/QSCrashReportInfo.h"
#include "foundation/NSUserDefaultsQS.h"
#include "foundation/QSBlockAlertView.h"
#include "foundation/QSCloudDefaults.h"
#include "foundation/UIButtonQS.h"
#include "foundation/UIControlQSBlockButton.h"
#include "foundation/UIViewControllerQS.h"
#include "platform/CloudKeyValueStore.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"
#include "screens/WrappingLabel.h"
#include "screens/style/UIViewReelcastStyling.h"

#include <QVBoxLayout>

QS_DEFINE_LOGGING(QSCrashReportUI, LogLevelDefault)

namespace {
// Returning the pointer by reference lets sharedInstance and resetForTesting read and replace the
// same process-wide slot.
QSCrashReportUI *&instance()
{
    static QSCrashReportUI *screen = nullptr;
    return screen;
}

constexpr int margin = 10;
constexpr int fieldHeight = 35;

QString nameKey() { return QString::fromLatin1(QSCrashReportInfo::NameKey); }
QString emailKey() { return QString::fromLatin1(QSCrashReportInfo::EmailKey); }
} // namespace

QSCrashReportUI &QSCrashReportUI::sharedInstance()
{
    // Created on the first call and kept afterwards; only resetForTesting deletes it.
    if (!instance())
        instance() = new QSCrashReportUI;
    return *instance();
}

void QSCrashReportUI::resetForTesting()
{
    delete instance();
    // Cleared after deletion so the next sharedInstance builds a fresh screen rather than
    // returning the deleted one.
    instance() = nullptr;
}

void QSCrashReportUI::qsWillPresentModallyWithNavController(QSNavigationController *)
{
    // The Done action holds a guarded pointer and does nothing once the screen has been destroyed.
    QPointer<QSCrashReportUI> self(this);
    navigationItem()->setLeftBarButtonItem(new BarButtonItem(
        QStringLiteral("Done"), BarButtonItem::Style::Done, this, [self] { if (self) self->done(); }, this));
}

void QSCrashReportUI::loadView()
{
    View *root = UIViewControllerQS::initialiseFlexibleView(this);
    UIViewReelcastStyling::qsSetBackground(root);
    UIViewControllerQS::qsDontHideViewUnderNavbar(this);
    setTitle(QStringLiteral("Crash identity"));

    titleLabel_ = new WrappingLabel(root);
    titleLabel_->setTextColor(Qt::white);
    titleLabel_->setText(QStringLiteral(
        "This page lets you set your name and email address so that we can identify your crashes"));

    warningText_ = new WrappingLabel(root);
    warningText_->setTextColor(Qt::red);

    auto makeField = [root](const QString &placeholder, const QString &text) {
        // Dark text: white text on the rounded field's white face could not be read.
        auto *field = new TextField(root);
        field->setPlaceholder(placeholder);
        field->setBorderStyle(TextField::BorderStyle::RoundedRect);
        field->setFixedHeight(fieldHeight);
        field->setText(text);
        return field;
    };
    // The stored values are read here, when the view is built, so each field starts with what was
    // in the store at that moment.
    nameField_ = makeField(QStringLiteral("your name"), QSCloudDefaults::stringForKey(nameKey()));
    emailField_ = makeField(QStringLiteral("your email"), QSCloudDefaults::stringForKey(emailKey()));

    saveButton_ = new Button(QStringLiteral("Save"), root);
    UIButtonQS::useWhiteStyle(saveButton_);
    saveButton_->setShowsTouchWhenHighlighted(true);
    QPointer<QSCrashReportUI> self(this);
    UIControlQSBlockButton::setTapBlock(saveButton_, [self] { if (self) self->save(); });

    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(margin);
    layout->addWidget(titleLabel_);
    layout->addWidget(warningText_);
    layout->addWidget(nameField_);
    layout->addWidget(emailField_);
    // The trailing stretch keeps the controls packed at the top instead of spread over the view's
    // height.
    layout->addWidget(saveButton_, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

void QSCrashReportUI::viewWillAppear(bool animated)
{
    Screen::viewWillAppear(animated);
    QSAnalytics::trackScreen(ScreenName);
    // The flag is read on every appearance, not at load, so a change made elsewhere shows up when
    // the user comes back to this screen.
    const bool disabled = NSUserDefaultsQS::boolForKey(QString::fromLatin1(QSAnalytics::DisabledKey));
    warningText_->setText(disabled ? QStringLiteral("Warning: You have disabled 'anonymous statistics' - so we "
                                                    "won't get any crash reports from you")
                                   : QString());
    // Hidden when off so the empty label takes no room; updateGeometry then asks the layout to
    // account for the changed visibility.
    warningText_->setVisible(disabled);
    view()->updateGeometry();
}

void QSCrashReportUI::save()
{
    QSCloudDefaults::setString(emailField_->text(), emailKey());
    QSCloudDefaults::setString(nameField_->text(), nameKey());
    // Both keys are written before synchronize so they go out together, and setUserDetails runs
    // last, after both values are in the store.
    CloudKeyValueStore::defaultStore().synchronize();
    QSBlockAlertView::alertWithTitle(QStringLiteral("Saved"), QStringLiteral("thank you"), QStringLiteral("ok"))->show();
    QSCrashReportInfo::setUserDetails();
}

void QSCrashReportUI::done()
{
    // Presented in a stack of its own: dismiss the presented screen this one sits in.
    for (Screen *screen = this; screen; screen = screen->parentScreen()) {
        // The loop climbs parent screens until it meets one that was presented. If this screen
        // sits in a navigation stack that was presented, the stack is dismissed and takes this
        // screen with it. If no ancestor was presented, nothing happens.
        if (screen->presentingScreen()) {
            screen->dismissScreen(true);
            return;
        }
    }
}
