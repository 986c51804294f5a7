/*
 * Lists the gestures with their icon and current action and lets the user change each one. A tap
 * records the gesture in gestureToConfigure_, clears the shared GestureActionsVC's choice and
 * pushes that picker. When this screen reappears, viewWillAppear applies the pick through
 * configureGesture and clears the gesture again. configureGesture keeps one of the two taps on
 * ShowHideControls and may offer the paired action for the paired swipe, both through alerts. When
 * shown modally, a Done item dismisses the whole navigation stack.
 */
#include "screens/player/GesturesViewController.h"

#include "analytics/QSAnalytics.h"
#include "foundation/CT_CellController.h"
#include "foundation/ClassyTable.h"
#include "foundation/QSBlockAlertView.h"
#include "foundation/UIViewControllerQS.h"
#include "platform/QsFormat.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"
#include "player/overlay/GestureActionTexts.h"
#include "screens/player/GestureActionsVC.h"
#include "screens/player/GestureIcons.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/style/GestureCellStyler.h"
#include "screens/style/ReelcastCellController.h"
#include "screens/style/UIViewReelcastStyling.h"

#include <QCoreApplication>

QS_DEFINE_LOGGING(GesturesViewController, 7)

namespace {
GesturesViewController *&instance()
{
    // Never destroyed at exit: its widgets must not outlive the application object.
    static GesturesViewController *shared = nullptr;
    return shared;
}

QString localized(const char *text)
{
    return QCoreApplication::translate("GesturesViewController", text);
}

// The gestures listed, in row order.
constexpr int kListedGestures[] = {1, 2, 3, 4, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
} // namespace

GesturesViewController *GesturesViewController::sharedInstance()
{
    if (!instance())
        instance() = new GesturesViewController;
    return instance();
}

void GesturesViewController::resetForTesting()
{
    delete instance();
    instance() = nullptr;
}

GesturesViewController::GesturesViewController() = default;
GesturesViewController::~GesturesViewController() = default;

void GesturesViewController::loadView()
{
    View *root = UIViewControllerQS::initialiseFlexibleView(this);
    UIViewReelcastStyling::qsSetBackground(root);
    table_ = ClassyTable::flexibleClassyTable(root->rect(), TableView::Style::Plain, root);
    GestureCellStyler::styleClassyTable(table_);
    // Rows are drawn on the styled background with no separator lines.
    table_->setSeparatorStyle(TableView::SeparatorStyle::None);
    table_->setBackgroundColor(Qt::transparent);
    QPointer<GesturesViewController> self(this);
    // The Reset item is made once, with the view, and asks before restoring the default gestures.
    navigationItem()->setRightBarButtonItem(new BarButtonItem(localized("Reset"), BarButtonItem::Style::Done, this,
                                                              [self] {
                                                                  if (self)
                                                                      self->reset();
                                                              },
                                                              this));
}

void GesturesViewController::viewDidLoad()
{
    QSRotatingVC::viewDidLoad();
    setTitle(localized("Gestures"));
}

void GesturesViewController::viewWillAppear(bool animated)
{
    QSRotatingVC::viewWillAppear(animated);
    QSAnalytics::trackScreen(QStringLiteral("GesturesViewController"));
    // Applied only on the way back from the picker; zeroing afterwards stops a later appearance
    // from applying the same pick again.
    if (gestureToConfigure_ != 0)
        configureGesture();
    gestureToConfigure_ = 0;
    updateTable();
}

void GesturesViewController::qsWillPresentModallyWithNavController(QSNavigationController *navController)
{
    // Kept so that done dismisses the whole stack this screen was presented in, not just this
    // screen.
    modalNav_ = navController;
    QPointer<GesturesViewController> self(this);
    navigationItem()->setLeftBarButtonItem(new BarButtonItem(QCoreApplication::translate("GesturesViewController", "Done"),
                                                             BarButtonItem::Style::Done, this,
                                                             [self] {
                                                                 if (self)
                                                                     self->done();
                                                             },
                                                             this));
}

void GesturesViewController::done()
{
    // Without a remembered stack, the screen dismisses itself.
    Screen *presented = modalNav_ ? static_cast<Screen *>(modalNav_.data()) : this;
    QPointer<GesturesViewController> self(this);
    // After dismissal the Done item is taken off and deleted later, so it is not left on the bar
    // if the screen is shown again without being presented modally.
    presented->dismissScreen(true, [self] {
        if (!self)
            return;
        BarButtonItem *item = self->navigationItem()->leftBarButtonItem();
        self->navigationItem()->setLeftBarButtonItem(nullptr);
        if (item)
            item->deleteLater();
    });
}

void GesturesViewController::updateTable()
{
    if (!table_)
        return;
    // The list is rebuilt from scratch each time, since any gesture's action may have changed
    // meanwhile.
    table_->clearContents();
    table_->addSection(QString());
    auto prototype = ReelcastCellController::create();
    prototype->setStyle(TableViewCell::Style::Subtitle);
    prototype->setSelectionStyle(TableViewCell::SelectionStyle::Gray);
    prototype->setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
    QPointer<GesturesViewController> self(this);
    for (int gesture : kListedGestures) {
        ClassyTable::Row row = prototype->copy();
        row->setTitle(stringForGesture(gesture));
        row->setLeftImageName(iconForGesture(gesture));
        // A drawing stands in where the images hold no such icon.
        row->setStylingBlock([gesture](TableViewCell *cell, CT_CellController *) {
            cell->imageView()->setImage(GestureIcons::iconForGesture(gesture));
        });
        const int action = actionForGesture(gesture);
        // Actions whose code is below ShowHideControls show no subtitle.
        row->setSubtitle(action >= GestureActionTexts::ShowHideControls ? GestureActionTexts::stringForAction(action)
                                                                         : QString());
        row->setTapBlock([self, gesture] {
            if (self)
                self->pickActionFor(gesture);
        });
        table_->addRow(row);
    }
    table_->reloadData();
}

void GesturesViewController::pickActionFor(int gesture)
{
    // Remembered until this screen reappears, when viewWillAppear reads it.
    gestureToConfigure_ = gesture;
    GestureActionsVC *picker = GestureActionsVC::sharedInstance();
    // Cleared so that leaving the picker without a tap leaves 0, which configureGesture takes as
    // no choice.
    picker->setSelectedAction(0);
    if (auto *nav = ancestorScreen<QSNavigationController>())
        nav->pushViewController(picker, true, 1);
    else
        QSLogError("no navigation stack for the action picker");
}

void GesturesViewController::reset()
{
    QPointer<GesturesViewController> self(this);
    auto alert = QSBlockAlertView::alertWithTitle(localized("Reset"), localized("Reset to default gestures?"),
                                                  localized("Cancel"));
    alert->addButtonWithTitle(localized("Ok"), [self] {
        // The defaults are restored even if the screen is gone by the time Ok is tapped; only the
        // list refresh needs the screen.
        resetGestures();
        if (self)
            self->updateTable();
    });
    alert->show();
}

void GesturesViewController::configureGesture()
{
    // Reads the pick from the shared picker, whose value stays until the next pickActionFor clears
    // it.
    const int action = GestureActionsVC::sharedInstance()->selectedAction();
    if (action == 0)
        return; // back without a choice
    const int gesture = gestureToConfigure_;
    // Both taps go through addTapAction, which keeps one of them on ShowHideControls.
    if (gesture == Tap || gesture == DoubleTap) {
        addTapAction(action, gesture);
        return;
    }
    setAction(action, gesture);
    // Only swipes, and only actions from SmartSeekBackwards up, are paired. The offer is skipped
    // when either has no pair (0) or when the paired swipe already does the paired action.
    if (gesture >= SwipeLeft && action >= GestureActionTexts::SmartSeekBackwards) {
        const int pairedSwipe = pairedGesture(gesture);
        const int pairedAct = GestureActionTexts::pairedAction(action);
        if (pairedSwipe != 0 && pairedAct != 0 && actionForGesture(pairedSwipe) != pairedAct)
            offerAction(pairedAct, pairedSwipe);
    }
}

void GesturesViewController::offerAction(int action, int gesture)
{
    QPointer<GesturesViewController> self(this);
    auto alert = QSBlockAlertView::alertWithTitle(
        localized("Add paired gesture?"),
        qsFormat(QStringLiteral("%@ :\n%@"), stringForGesture(gesture), GestureActionTexts::stringForAction(action)),
        localized("No thanks"));
    // Yes sets the paired gesture; No thanks leaves it as it was.
    alert->addButtonWithTitle(localized("Yes please"), [self, action, gesture] {
        setAction(action, gesture);
        if (self)
            self->updateTable();
    });
    alert->show();
}

void GesturesViewController::addTapAction(int action, int tap)
{
    const int otherTap = tap == Tap ? DoubleTap : Tap;
    // No alert is shown when the new action is ShowHideControls itself or the other tap already
    // has it, since one tap still shows the controls either way.
    if (action == GestureActionTexts::ShowHideControls
        || actionForGesture(otherTap) == GestureActionTexts::ShowHideControls) {
        setAction(action, tap);
        return;
    }
    QPointer<GesturesViewController> self(this);
    auto alert = QSBlockAlertView::alertWithTitle(
        localized("This will also set:"),
        qsFormat(QStringLiteral("%@ :\n%@"), stringForGesture(otherTap),
                 GestureActionTexts::stringForAction(GestureActionTexts::ShowHideControls)),
        localized("Cancel"));
    // For example, setting Tap to PlayPause while DoubleTap also plays and pauses: Ok gives Tap
    // PlayPause and DoubleTap ShowHideControls, and Cancel changes neither.
    alert->addButtonWithTitle(localized("Ok"), [self, action, tap, otherTap] {
        setAction(action, tap);
        setAction(GestureActionTexts::ShowHideControls, otherTap);
        if (self)
            self->updateTable();
    });
    alert->show();
}
