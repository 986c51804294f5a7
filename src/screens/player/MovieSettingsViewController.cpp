/*
 * Builds the part of the player's settings drawer that both engines share. loadView makes the
 * table and a Done button; viewWillAppear rebuilds the table and lets the movie behind the open
 * drawer take touches, and viewDidDisappear limits it to the navigation bar again. updateTable
 * appends an overscan section only while an external screen exists, then a Gestures row that
 * pushes the shared gesture list on the drawer's own navigation stack. Row taps and the Done
 * button hold a QPointer to the screen, so a tap that arrives after the screen is destroyed does
 * nothing.
 */
#include "screens/player/MovieSettingsViewController.h"

#include "analytics/QSAnalytics.h"
#include "foundation/CT_CellController.h"
#include "foundation/ClassyTable.h"
#include "foundation/QSCloudDefaults.h"
#include "foundation/QuellmoorCellStyler.h"
#include "foundation/UIScreenQS.h"
#include "foundation/UIViewControllerQS.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"
#include "player/BaseMovieAdaptor.h"
#include "player/BaseMovieVCHelper.h"
#include "player/BaseMovieViewController.h"
#include "screens/player/GesturesViewController.h"
#include "screens/shell/HubController.h"
#include "screens/shell/QSDrawerController.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/style/UIViewReelcastStyling.h"

#include <QCoreApplication>

QS_DEFINE_LOGGING(MovieSettingsViewController, 7)

MovieSettingsViewController::MovieSettingsViewController() = default;
MovieSettingsViewController::~MovieSettingsViewController() = default;

QString MovieSettingsViewController::localized(const char *text)
{
    return QCoreApplication::translate("MovieSettingsViewController", text);
}

void MovieSettingsViewController::loadView()
{
    View *root = UIViewControllerQS::initialiseFlexibleView(this);
    table_ = ClassyTable::flexibleClassyTable(root->rect(), TableView::Style::Plain, root);
    QuellmoorCellStyler::styleClassyTable(table_);
    QPointer<MovieSettingsViewController> self(this);
    navigationItem()->setRightBarButtonItem(new BarButtonItem(localized("Done"), BarButtonItem::Style::Done, this,
                                                              [self] {
                                                                  if (self)
                                                                      self->done();
                                                              },
                                                              this));
    UIViewReelcastStyling::qsSetBackground(root);
}

void MovieSettingsViewController::viewDidLoad()
{
    QSRotatingVC::viewDidLoad();
    setTitle(localized("Settings"));
}

void MovieSettingsViewController::viewWillAppear(bool animated)
{
    QSRotatingVC::viewWillAppear(animated);
    QSAnalytics::trackScreen(QStringLiteral("MovieSettingsViewController"));
    updateTable();
    // The playing movie stays touchable while the drawer is open.
    if (QSDrawerController *drawers = HubController::sharedInstance().drawerController())
        drawers->setCenterHiddenInteractionMode(DrawerController::CenterInteractionMode::Full);
}

// Undoes viewWillAppear's Full mode. Both methods look the drawer controller up each time and do
// nothing when the hub has none.
void MovieSettingsViewController::viewDidDisappear(bool animated)
{
    QSRotatingVC::viewDidDisappear(animated);
    if (QSDrawerController *drawers = HubController::sharedInstance().drawerController())
        drawers->setCenterHiddenInteractionMode(DrawerController::CenterInteractionMode::NavigationBarOnly);
}

// The hub removes the right drawer's screen once the close finishes, so this screen leaves the
// drawer.
void MovieSettingsViewController::done()
{
    HubController::sharedInstance().hideDrawersAndPopovers();
}

void MovieSettingsViewController::gestures()
{
    // ancestorScreen finds the navigation stack that holds this screen. Outside any stack, nothing
    // is pushed and only an error is logged.
    if (auto *nav = ancestorScreen<QSNavigationController>())
        nav->pushViewController(GesturesViewController::sharedInstance(), true, 1);
    else
        QSLogError("no navigation stack for the gesture list");
}

void MovieSettingsViewController::setOverscanCompensation(int mode)
{
    // The mode is stored whether or not a player is reachable. movieAdaptor_ is a QPointer, so it
    // reads null once the overlay has destroyed the adaptor, and then the helper step is skipped.
    QSCloudDefaults::setInteger(mode, OverscanCompensationKey);
    BaseMovieViewController *player = movieAdaptor_ ? movieAdaptor_->movieViewController() : nullptr;
    if (player && player->helper())
        player->helper()->applyOverscanCompensation();
}

void MovieSettingsViewController::updateTable()
{
    // table_ exists only after loadView, so a call made before the view loads changes nothing.
    if (!table_)
        return;
    // One prototype cell controller is copied for every row, which gives all rows the same look.
    auto prototype = CT_CellController::create();
    QPointer<MovieSettingsViewController> self(this);
    // The section appears only while an external screen is attached. The row at index mode passes
    // that index: the "A" row stores 1.
    if (UIScreenQS::firstExternalScreen()) {
        table_->addSection(localized("Overscan compensation"));
        const QString titles[] = {localized("scale"), QStringLiteral("A"), QStringLiteral("B")};
        for (int mode = 0; mode < 3; ++mode) {
            ClassyTable::Row row = prototype->copy();
            row->setTitle(titles[mode]);
            row->setTapBlock([self, mode] {
                if (self)
                    self->setOverscanCompensation(mode);
            });
            table_->addRow(row);
        }
    }
    // "Movie rotation" is left out: a desktop window does not turn with the device.
    table_->addSection(localized("Settings"));
    ClassyTable::Row gestureRow = prototype->copy();
    gestureRow->setTitle(localized("Gestures"));
    gestureRow->setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
    gestureRow->setTapBlock([self] {
        if (self)
            self->gestures();
    });
    table_->addRow(gestureRow);
    // A single reload shows every section, the subclass's included.
    table_->reloadData();
}
