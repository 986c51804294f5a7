/*
 * Screen for playing internet streams, with an address field, an optional name field and a play
 * button above a table of past streams. A second section of debug streams is added when the
 * debugging default is on. initialiseStructure rebuilds the table from streams() on each
 * appearance and after each edit. Rows play on tap, offer renaming or re-addressing through the
 * detail button, and are deleted through the movie controller. Every play goes through playStream,
 * which dismisses the presented stack and then asks the hub to play; addresses pass
 * streamUrlFromText, and displayString strips passwords from anything shown or logged.
 */
#include "screens/NetworkLinkController.h"

#include "analytics/QSAnalytics.h"
#include "foundation/CT_CellController.h"
#include "foundation/ClassyTable.h"
#include "foundation/NSUserDefaultsQS.h"
#include "foundation/QSBlockActionSheet.h"
#include "foundation/QSBlockAlertView.h"
#include "foundation/UIButtonQS.h"
#include "foundation/UIControlQSBlockButton.h"
#include "foundation/UIViewControllerQS.h"
#include "library/controller/MovieController.h"
#include "library/movies/StreamMovie.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "screens/shell/HubController.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/style/QSInsetTextFieldReelcastStyling.h"
#include "screens/style/QuellmoorGreyCellStyler.h"
#include "screens/style/UIColorReelcast2Styling.h"
#include "screens/style/UIViewReelcastStyling.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

QS_DEFINE_LOGGING(NetworkLinkController, 7)

namespace {
NetworkLinkController *&instance()
{
    // A raw static pointer, made by the first sharedInstance call and deleted only by
    // resetForTesting.
    static NetworkLinkController *screen = nullptr;
    return screen;
}
} // namespace

NetworkLinkController &NetworkLinkController::sharedInstance()
{
    // Made lazily on the first call; the private constructor leaves this as the only way to get
    // one.
    if (!instance())
        instance() = new NetworkLinkController;
    return *instance();
}

void NetworkLinkController::resetForTesting()
{
    // Deleting and then nulling lets the next sharedInstance build a fresh screen. A second reset
    // deletes null, which does nothing.
    delete instance();
    instance() = nullptr;
}

QUrl NetworkLinkController::streamUrlFromText(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    // Only what an address handed in may be: a network stream scheme with a host.
    if (!url.isValid() || url.host().isEmpty() || !MovieController::streamSchemes().contains(url.scheme().toLower()))
        return QUrl();
    return url;
}

QString NetworkLinkController::displayString(const QUrl &url)
{
    return url.toString(QUrl::RemovePassword);
}

void NetworkLinkController::loadView()
{
    setTitle(QStringLiteral("Open internet stream"));
    View *root = UIViewControllerQS::initialiseFlexibleView(this);
    UIViewReelcastStyling::qsSetBackground(root);
    QPointer<NetworkLinkController> self(this);
    // Done dismisses through a guarded pointer, so a late click after destruction does nothing.
    navigationItem()->setLeftBarButtonItem(new BarButtonItem(BarButtonItem::SystemItem::Done, this,
                                                             [self] {
                                                                 if (self)
                                                                     self->done();
                                                             },
                                                             this));
    // The edit button toggles setEditing below, which switches the table's delete mode.
    navigationItem()->setRightBarButtonItem(editButtonItem());

    // The starting rect only seeds the table; the layout below gives it its real size.
    table_ = new ClassyTable(root->rect(), TableView::Style::Plain, root);
    QuellmoorGreyCellStyler::styleClassyTable(table_);
    // Room for a title and the whole address below it.
    table_->setRowHeight(rowHeight);

    auto makeField = [root](const QString &placeholder) {
        auto *field = new QSInsetTextField(root);
        field->setPlaceholder(placeholder);
        QSInsetTextFieldReelcastStyling::styleReelcast(field);
        field->setFixedHeight(fieldHeight);
        // URL hints ask on-screen keyboards for address characters and no prediction. Both fields
        // get them, the name field included.
        field->lineEdit()->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoPredictiveText);
        return field;
    };
    urlField_ = makeField(QStringLiteral("Enter an internet address to play"));
    nameField_ = makeField(QStringLiteral("Enter an name for your stream (optional)"));
    // Return in either field plays, as the play button does.
    for (QSInsetTextField *field : {urlField_.data(), nameField_.data()}) {
        field->setShouldReturn([self] {
            if (self)
                self->playStreamFromTextField();
            return true;
        });
    }

    playButton_ = UIButtonQS::buttonWithImageName(QStringLiteral("1241-play.png"), QStringLiteral("1241-play-selected.png"),
                                                  UIColorReelcast2Styling::blueReelcast());
    playButton_->setParent(root);
    playButton_->setAccessibleName(QStringLiteral("Play"));
    playButton_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Without the picture the button still reads as what it does.
    if (playButton_->sizeHint().isEmpty()) {
        playButton_->setTitle(QStringLiteral("Play"));
        playButton_->setTitleColor(UIColorReelcast2Styling::blueReelcast());
        playButton_->setFixedHeight(fieldHeight);
    }
    UIControlQSBlockButton::setTapBlock(playButton_, [self] {
        if (self)
            self->playStreamFromTextField();
    });

    // "|-(margin)-[URLField]-(margin)-[button]-(margin)-|", the name field below as wide as the
    // address field, the table under both.
    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, margin, 0, 0);
    layout->setSpacing(margin);
    auto *fields = new QGridLayout;
    fields->setContentsMargins(margin, 0, margin, 0);
    fields->setHorizontalSpacing(margin);
    fields->setVerticalSpacing(margin);
    fields->addWidget(urlField_, 0, 0);
    fields->addWidget(playButton_, 0, 1, Qt::AlignVCenter);
    fields->addWidget(nameField_, 1, 0);
    layout->addLayout(fields);
    // Stretch 1 gives the table all the leftover height, while the fields keep their fixed height.
    layout->addWidget(table_, 1);
}

void NetworkLinkController::viewWillAppear(bool animated)
{
    QSRotatingVC::viewWillAppear(animated);
    QSAnalytics::trackScreen(QStringLiteral("NetworkLinkController"));
    // Rebuilt on each appearance, so streams added or changed while the screen was away show up.
    initialiseStructure();
    // An address can be typed at once; one kept from before is selected, so that typing replaces
    // it rather than adding to its end.
    urlField_->becomeFirstResponder();
    urlField_->lineEdit()->selectAll();
}

QSOrderedMutableDictionary NetworkLinkController::streams() const
{
    MovieController &controller = MovieController::sharedInstance();
    QSOrderedMutableDictionary sections;
    // The previous streams always form the first section, even when empty. The debug section
    // follows only when the debugging default is set, and the ordered dictionary keeps that order.
    sections.setObject(QVariant::fromValue(controller.previousStreams()), PreviousStreamsTitle);
    if (NSUserDefaultsQS::boolForKey(DebuggingKey))
        sections.setObject(QVariant::fromValue(controller.debugStreams()), DebugStreamsTitle);
    return sections;
}

QList<std::shared_ptr<StreamMovie>> NetworkLinkController::streamsInSection(const QString &title) const
{
    // An unknown title gives an invalid QVariant and so an empty list.
    return streams().objectForKey(title).value<QList<std::shared_ptr<StreamMovie>>>();
}

void NetworkLinkController::initialiseStructure()
{
    // view() loads the view if needed, so table_ exists before it is cleared.
    view();
    table_->clearContents();
    auto template_ = CT_CellController::create();
    template_->setEditingStyle(TableView::EditingStyle::Delete);
    template_->setSubtitleColour(UIColorReelcast2Styling::greyReelcast());
    template_->setAccessoryType(TableViewCell::AccessoryType::DetailDisclosureButton);
    // Two text lines let a long title fit within the row height.
    template_->setStylingBlock([](TableViewCell *cell, CT_CellController *) { cell->textLabel()->setNumberOfLines(2); });
    QPointer<NetworkLinkController> self(this);
    const QSOrderedMutableDictionary sections = streams();
    for (const QString &title : sections.allKeys()) {
        table_->addSection(title);
        for (const auto &stream : sections.objectForKey(title).value<QList<std::shared_ptr<StreamMovie>>>()) {
            auto row = template_->copy();
            row->setTitle(stream->title());
            row->setSubtitle(displayString(stream->movieURL()));
            // Row blocks hold the stream weakly, so once the controller drops a stream, a stale
            // row's blocks do nothing.
            const std::weak_ptr<StreamMovie> weakStream = stream;
            row->setTapBlock([self, weakStream] {
                if (auto strong = weakStream.lock(); self && strong)
                    self->playStream(strong);
            });
            row->setAccessoryButtonBlock([self, weakStream] {
                if (auto strong = weakStream.lock(); self && strong)
                    self->editStream(strong);
            });
            // Deleting needs no screen, so only the stream is checked.
            row->setDeleteBlock([weakStream] {
                if (auto strong = weakStream.lock())
                    MovieController::sharedInstance().deleteStream(strong);
            });
            table_->addRow(row);
        }
    }
    table_->reloadData();
}

void NetworkLinkController::invalidAddress()
{
    QSBlockAlertView::alertWithTitle(QStringLiteral("Doh!"), QStringLiteral("Sorry, that stream address is invalid."),
                                     QStringLiteral("Ok"))
        ->show();
}

void NetworkLinkController::playStreamFromTextField()
{
    // An empty URL marks any refused text, empty text included.
    const QUrl url = streamUrlFromText(urlField_->text());
    if (url.isEmpty()) {
        // The refused text itself is not logged, since it may hold a password.
        QSLogInfo("refused a stream address that is not one");
        invalidAddress();
        return;
    }
    // The new stream is built from the checked URL, not the raw text. An empty name is passed as
    // it is.
    playStream(std::make_shared<StreamMovie>(url, nameField_->text()));
}

void NetworkLinkController::dismiss(std::function<void()> completion)
{
    // A screen presented directly dismisses itself; otherwise its parent dismisses, with this
    // screen as the fallback when there is no parent.
    Screen *presented = presentingScreen() ? static_cast<Screen *>(this) : parentScreen();
    if (!presented)
        presented = this;
    presented->dismissScreen(true, std::move(completion));
}

void NetworkLinkController::playStream(const std::shared_ptr<StreamMovie> &stream)
{
    if (!stream)
        return;
    QSLogInfo("playing stream %@", displayString(stream->movieURL()));
    // Playing waits for the dismissal's completion, and the lambda holds the stream strongly so it
    // lasts until then.
    dismiss([stream] { HubController::sharedInstance().playMovie(stream); });
}

void NetworkLinkController::done()
{
    dismiss({});
}

void NetworkLinkController::setEditing(bool editing, bool animated)
{
    QSRotatingVC::setEditing(editing, animated);
    view();
    // view() comes first so table_ exists. The table always animates the change, whatever animated
    // says.
    table_->TableView::setEditing(editing, true);
}

void NetworkLinkController::editStream(const std::shared_ptr<StreamMovie> &stream)
{
    // Both buttons hold the screen and the stream weakly, so a choice made after either is gone
    // does nothing.
    auto sheet = QSBlockActionSheet::sheetWithTitle(QStringLiteral("Edit internet stream"), QStringLiteral("Cancel"));
    QPointer<NetworkLinkController> self(this);
    const std::weak_ptr<StreamMovie> weakStream = stream;
    sheet->addButtonWithTitle(QStringLiteral("Edit name"), [self, weakStream] {
        if (auto strong = weakStream.lock(); self && strong)
            self->editStreamName(strong);
    });
    sheet->addButtonWithTitle(QStringLiteral("Edit stream address"), [self, weakStream] {
        if (auto strong = weakStream.lock(); self && strong)
            self->editStreamAddress(strong);
    });
    sheet->showInView(view());
}

void NetworkLinkController::askForText(const QString &title, const QString &text,
                                       std::function<void(const QString &)> accepted)
{
    // Button 0 is Cancel and button 1 is Rename; the screen's own title becomes the alert's
    // message.
    auto *alert = new AlertView(title, this->title(), {QStringLiteral("Cancel"), QStringLiteral("Rename")}, 0,
                                Window::keyWindow());
    alert->setStyle(AlertView::Style::PlainTextInput);
    // With no window to show in, the alert is freed and accepted is never called.
    if (!alert->showAlert(true)) {
        QSLogError("no window to ask for %@", title);
        alert->deleteLater();
        return;
    }
    // The field is taken after showing and guarded, so a click after the field is gone reads
    // nothing.
    QPointer<QLineEdit> field = alert->textFieldAtIndex(0);
    if (field)
        field->setText(text);
    alert->setClickHandler([field, accepted = std::move(accepted)](int index) {
        // Only Rename with the field still present passes its text; Cancel or a lost field does
        // nothing.
        if (index == 1 && field)
            accepted(field->text());
    });
}

void NetworkLinkController::editStreamName(const std::shared_ptr<StreamMovie> &stream)
{
    QPointer<NetworkLinkController> self(this);
    const std::weak_ptr<StreamMovie> weakStream = stream;
    askForText(QStringLiteral("Edit name"), stream->title(), [self, weakStream](const QString &text) {
        auto strong = weakStream.lock();
        if (!self || !strong)
            return;
        strong->setTitle(text);
        // Saved and then rebuilt, so both the history and the rows show the new name.
        MovieController::sharedInstance().saveStreams();
        self->initialiseStructure();
    });
}

void NetworkLinkController::editStreamAddress(const std::shared_ptr<StreamMovie> &stream)
{
    QPointer<NetworkLinkController> self(this);
    const std::weak_ptr<StreamMovie> weakStream = stream;
    // The password is not shown: an edited address with the same user keeps it.
    askForText(QStringLiteral("Edit stream address"), displayString(stream->movieURL()),
               [self, weakStream](const QString &text) {
                   auto strong = weakStream.lock();
                   if (!self || !strong)
                       return;
                   QUrl url = streamUrlFromText(text);
                   const QUrl old = strong->movieURL();
                   if (url.isValid() && url.password().isEmpty() && !url.userName().isEmpty()
                       && url.userName() == old.userName())
                       url.setPassword(old.password());
                   // The history keeps only addresses that can be played again.
                   if (url.isEmpty()) {
                       self->invalidAddress();
                       return;
                   }
                   // Stored, saved and then rebuilt, so the row's subtitle shows the new address.
                   strong->setMovieURL(url);
                   MovieController::sharedInstance().saveStreams();
                   self->initialiseStructure();
               });
}
