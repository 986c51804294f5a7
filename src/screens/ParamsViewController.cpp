/*
 * Lists a movie's transcoding parameters in a table and opens its output chain as text. One lazily
 * created instance is shared, and viewWillAppear rebuilds the table from the current movie's
 * params at each showing. showSout puts the sout text into the shared web page screen and pushes
 * it onto the navigation stack; with no movie or no params, only the empty section is shown.
 */
#include "screens/ParamsViewController.h"

#include "analytics/QSAnalytics.h"
#include "foundation/CT_CellController.h"
#include "foundation/ClassyTable.h"
#include "foundation/UIViewControllerQS.h"
#include "helperlink/Params.h"
#include "library/movies/Movie.h"
#include "platform/ui/View.h"
#include "screens/WebViewController.h"
#include "screens/shell/HubController.h"
#include "screens/shell/QSNavigationController.h"


QS_DEFINE_LOGGING(ParamsViewController, 7)

namespace {
ParamsViewController *&instance()
{
    // Created by sharedInstance and deleted by resetForTesting, after which the next call makes a
    // fresh instance.
    static ParamsViewController *screen = nullptr;
    return screen;
}
} // namespace

ParamsViewController &ParamsViewController::sharedInstance()
{
    if (!instance())
        instance() = new ParamsViewController;
    return *instance();
}

void ParamsViewController::resetForTesting()
{
    delete instance();
    instance() = nullptr;
}

// Labels for known keys; a key without an entry is shown under its own name.
ParamsViewController::ParamsViewController()
    : tagDescriptions_{{SoutKey, QStringLiteral("VLC command")},
                       {QStringLiteral("date"), QStringLiteral("Creation date")},
                       {QStringLiteral("file"), QStringLiteral("File")},
                       {QStringLiteral("set"), QStringLiteral("Settings")},
                       {QStringLiteral("fr"), QStringLiteral("Frame rate")},
                       {QStringLiteral("keyframe"), QStringLiteral("KeyFrames")},
                       {QStringLiteral("seglen"), QStringLiteral("Segment length")},
                       {QStringLiteral("vb"), QStringLiteral("Video bitrate")},
                       {QStringLiteral("ab"), QStringLiteral("Audio bitrate")},
                       {QStringLiteral("w"), QStringLiteral("Width")}}
{
}

void ParamsViewController::loadView()
{
    View *root = UIViewControllerQS::initialiseFlexibleView(this);
    // The table fills the root view and is kept in table_ for initialiseStructure.
    table_ = ClassyTable::fillingView(root, TableView::Style::Plain);
}

void ParamsViewController::viewWillAppear(bool animated)
{
    QSRotatingVC::viewWillAppear(animated);
    QSAnalytics::trackScreen(QStringLiteral("ParamsViewController"));
    // Without a movie, the previous title stays.
    if (movie_)
        setTitle(movie_->title());
    initialiseStructure();
}

void ParamsViewController::initialiseStructure()
{
    // view() ensures that table_ exists, and clearing first keeps repeated showings from doubling
    // the rows.
    view();
    table_->clearContents();
    table_->addSection(QStringLiteral("Parameters"));
    const std::shared_ptr<Params> params = movie_ ? movie_->params() : nullptr;
    if (params) {
        // A tap after the screen is deleted does nothing, since the QPointer is then null.
        QPointer<ParamsViewController> self(this);
        auto template_ = CT_CellController::create();
        const QVariantMap &values = params->dataStore();
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            // The command entry and non-text values get no row; the rows follow the map's sorted
            // key order.
            if (it.key() == CommandKey || it.value().typeId() != QMetaType::QString)
                continue;
            auto row = template_->copy();
            row->setTitle(tagDescriptions_.value(it.key(), it.key()));
            // The sout row has no subtitle; its value opens through showSout.
            if (it.key() == SoutKey) {
                row->setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
                row->setTapBlock([self] {
                    if (self)
                        self->showSout();
                });
            } else {
                row->setSubtitle(it.value().toString());
            }
            table_->addRow(row);
        }
    }
    table_->reloadData();
}

void ParamsViewController::showSout()
{
    const std::shared_ptr<Params> params = movie_ ? movie_->params() : nullptr;
    auto *stack = ancestorScreen<QSNavigationController>();
    // Needs params and a navigation controller above this screen; without either, the tap does
    // nothing.
    if (!params || !stack)
        return;
    WebViewController &page = WebViewController::sharedInstance();
    // The helper's text is shown as it is: markup in it is never rendered.
    page.showString(params->sout());
    // The shared web page screen is pushed after its text is set.
    stack->pushViewController(&page, true, 1);
}
