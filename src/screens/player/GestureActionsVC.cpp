/*
 * Lists every gesture action as a tappable row in five sections, the first untitled, and rebuilds
 * the rows each time the screen is about to appear. A tap records the action in selectedAction_
 * and pops the enclosing navigation stack; the gesture list reads that value when it reappears.
 * The instance is made on first use and deleted only through resetForTesting.
 */
#include "screens/player/GestureActionsVC.h"

#include "analytics/QSAnalytics.h"
#include "foundation/CT_CellController.h"
#include "foundation/ClassyTable.h"
#include "foundation/QuellmoorCellStyler.h"
#include "foundation/UIViewControllerQS.h"
#include "platform/ui/View.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/style/UIViewReelcastStyling.h"

#include <QCoreApplication>
#include <QPointer>

QS_DEFINE_LOGGING(GestureActionsVC, 7)

namespace {
GestureActionsVC *&instance()
{
    // Never destroyed at exit: its widgets must not outlive the application object.
    static GestureActionsVC *shared = nullptr;
    return shared;
}

// Translated in this class's own context, so the texts are looked up under GestureActionsVC.
QString localized(const char *text)
{
    return QCoreApplication::translate("GestureActionsVC", text);
}

struct ActionSection
{
    const char *title; // null: untitled
    QList<int> actions;
};

QList<ActionSection> actionSections()
{
    // Position holds GoToStart followed by each code from 100 to 113, 15 rows in all; Volume holds
    // MuteUnmute and 300 to 305, 7 rows.
    QList<int> position{GestureActionTexts::GoToStart};
    for (int action = 100; action <= 113; ++action)
        position.append(action);
    QList<int> volume{GestureActionTexts::MuteUnmute};
    for (int action = 300; action <= 305; ++action)
        volume.append(action);
    // Sections appear in this order; with three, fifteen, seven, three and two rows, the list has
    // 30 rows.
    return {
        {nullptr, {GestureActionTexts::DoNothing, GestureActionTexts::ShowHideControls, GestureActionTexts::PlayPause}},
        {"Position", position},
        {"Volume", volume},
        {"Speed", {GestureActionTexts::NormalSpeed, GestureActionTexts::Slower, GestureActionTexts::Faster}},
        {"Brightness", {GestureActionTexts::Darker, GestureActionTexts::Brighter}},
    };
}
} // namespace

GestureActionsVC *GestureActionsVC::sharedInstance()
{
    if (!instance())
        instance() = new GestureActionsVC;
    return instance();
}

void GestureActionsVC::resetForTesting()
{
    delete instance();
    instance() = nullptr;
}

GestureActionsVC::GestureActionsVC() = default;
GestureActionsVC::~GestureActionsVC() = default;

void GestureActionsVC::loadView()
{
    View *root = UIViewControllerQS::initialiseFlexibleView(this);
    UIViewReelcastStyling::qsSetBackground(root);
    table_ = ClassyTable::flexibleClassyTable(root->rect(), TableView::Style::Plain, root);
    QuellmoorCellStyler::styleClassyTable(table_);
}

void GestureActionsVC::viewDidLoad()
{
    QSRotatingVC::viewDidLoad();
    setTitle(localized("Pick action"));
}

void GestureActionsVC::viewWillAppear(bool animated)
{
    QSRotatingVC::viewWillAppear(animated);
    QSAnalytics::trackScreen(QStringLiteral("GestureActionsVC"));
    updateTable();
}

void GestureActionsVC::updateTable()
{
    if (!table_)
        return;
    table_->clearContents();
    auto prototype = CT_CellController::create();
    // One prototype is copied for each row, so every row shares the gray selection style.
    prototype->setSelectionStyle(TableViewCell::SelectionStyle::Gray);
    QPointer<GestureActionsVC> self(this);
    for (const ActionSection &section : actionSections()) {
        table_->addSection(section.title ? localized(section.title) : QString());
        for (int action : section.actions) {
            ClassyTable::Row row = prototype->copy();
            row->setTitle(stringForAction(action));
            // The row holds a guarded pointer, so a tap after the screen is deleted does nothing.
            row->setTapBlock([self, action] {
                if (self)
                    self->selectAction(action);
            });
            table_->addRow(row);
        }
    }
    table_->reloadData();
}

void GestureActionsVC::selectAction(int action)
{
    QSLogInfo("picked action %d", action);
    selectedAction_ = action;
    // Outside a navigation stack the choice is only recorded and the screen stays.
    if (auto *nav = ancestorScreen<QSNavigationController>())
        nav->popViewController(true);
}
