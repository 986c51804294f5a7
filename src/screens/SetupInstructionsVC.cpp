/*
 * Runs the first-run set-up screen, which offers to email set-up instructions and otherwise lets
 * the user skip. The root grid holds a title and an offer panel with a two-row choice table. The
 * email panel is built on first use and placed over the same grid cell, and showEmailView fades
 * between the two, hiding whichever ends transparent. applySizeClass sets tablet or phone margins
 * once both exist and again whenever a resize changes the size class. Sending checks the address,
 * posts a request to the service address and records that help was requested, which later lets
 * setHaveSetupSuccesfully report success once.
 */
#include "screens/SetupInstructionsVC.h"

#include "analytics/QSAnalytics.h"
#include "foundation/CT_CellController.h"
#include "foundation/NSStringQS.h"
#include "foundation/NSUserDefaultsQS.h"
#include "foundation/PersistentUserDefaults.h"
#include "foundation/QSBlockAlertView.h"
#include "foundation/UIControlQSBlockButton.h"
#include "foundation/UIViewControllerQS.h"
#include "helperlink/NSURLConnectionQS.h"
#include "platform/AddressBook.h"
#include "platform/DeviceProfile.h"
#include "platform/QsFormat.h"
#include "platform/ui/Animations.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableViewCell.h"
#include "screens/SetupStrings.h"
#include "screens/WrappingLabel.h"
#include "screens/shell/HubController.h"
#include "screens/style/GroupCellController.h"
#include "screens/style/GroupStyler.h"
#include "screens/style/ReelcastImages.h"
#include "screens/style/UIViewReelcastStyling.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QShortcut>
#include <QVBoxLayout>

QS_DEFINE_LOGGING(SetupInstructionsVC, LogLevelDefault)

namespace {
// Holds the single screen; sharedInstance fills it and resetForTesting clears it.
SetupInstructionsVC *&instance()
{
    static SetupInstructionsVC *screen = nullptr;
    return screen;
}

// Translates under this screen's context name, so the free helpers here and the member code share
// one set of translations.
QString text(const char *source)
{
    return QCoreApplication::translate("SetupInstructionsVC", source);
}

// Height of each of the two choice rows, set both on the table and on its row template.
constexpr int rowHeight = 46;
// Widest the choice table may grow; its minimum width is 0, so narrower windows shrink it.
constexpr int tableWidth = 320;
// The two choices and nothing else, so that the ring of the keyboard's focus frames just them.
constexpr int tableHeight = 2 * rowHeight;
// From the question's last line to the first choice.
constexpr int questionToChoices = 30;

// Default font at the given point size and weight.
QFont pointFont(double points, bool bold)
{
    QFont font;
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// A successful request: an answer with a 2xx status (the URL helper itself accepts any status).
bool succeeded(const URLResponse &response, const URLError &error)
{
    return !error.isError() && response.statusCode >= 200 && response.statusCode <= 299;
}
} // namespace

// Created on first use and kept until resetForTesting deletes it.
SetupInstructionsVC &SetupInstructionsVC::sharedInstance()
{
    if (!instance())
        instance() = new SetupInstructionsVC;
    return *instance();
}

// Deletes the screen and clears the slot, so the next sharedInstance call builds a fresh one.
void SetupInstructionsVC::resetForTesting()
{
    delete instance();
    instance() = nullptr;
}

bool SetupInstructionsVC::haveSeenSetupPage()
{
    return NSUserDefaultsQS::boolForKey(HaveSeenSetupPageKey);
}

bool SetupInstructionsVC::haveSetupSuccesfully()
{
    return NSUserDefaultsQS::boolForKey(HaveSetupSuccesfullyKey);
}

// Static entry point that creates the shared screen if needed and marks success through it, so the
// report below can run.
void SetupInstructionsVC::setHaveSetupSuccesfullyShared()
{
    sharedInstance().setHaveSetupSuccesfully();
}

// A stored value overrides the default whenever the key holds anything. A non-empty result always
// ends in a slash, so an address ending in api becomes api/ and paths can be appended directly. An
// empty result stays empty, and callers then send nothing.
QString SetupInstructionsVC::serviceAddress()
{
    DefaultsStore *store = NSUserDefaultsQS::standardUserDefaults();
    QString address = store->objectForKey(ServiceAddressKey).isValid() ? store->stringForKey(ServiceAddressKey)
                                                                         : DefaultServiceAddress;
    if (!address.isEmpty() && !address.endsWith(QLatin1Char('/')))
        address += QLatin1Char('/');
    return address;
}

void SetupInstructionsVC::setHaveSeenSetupPage()
{
    NSUserDefaultsQS::setBool(true, HaveSeenSetupPageKey);
}

void SetupInstructionsVC::setHaveSetupSuccesfully()
{
    NSUserDefaultsQS::setBool(true, HaveSetupSuccesfullyKey);
    // Reports at most once, and only for users who asked for emailed help. The reported flag is
    // set only after a 2xx answer, so a failed report is tried again on the next call.
    if (NSUserDefaultsQS::boolForKey(HaveReportedSuccesfullSetupKey)
        || !NSUserDefaultsQS::boolForKey(DidRequestSetupHelpKey))
        return;
    const QString base = serviceAddress();
    // With no service address there is no report, and the reported flag stays unset.
    if (base.isEmpty())
        return;
    NSURLConnectionQS::sendAsynchronousUrlString(
        base + qsFormat("setup_request/connected_succesfully?application=%@&udid=%@", Application,
                        NSStringQS::fullyEscapedStringForUrl(PersistentUserDefaults::qsDeviceId())),
        NSURLConnectionQS::mainQueue(), [](const URLResponse &response, const QByteArray &, const URLError &error) {
            if (succeeded(response, error))
                NSUserDefaultsQS::setBool(true, HaveReportedSuccesfullSetupKey);
        });
}

void SetupInstructionsVC::showFromVC(Screen *screen)
{
    // A null screen is ignored.
    if (screen)
        screen->presentScreen(this, true);
}

void SetupInstructionsVC::cancel()
{
    // Inside a navigation controller the screen is popped; otherwise it is dismissed.
    if (auto *nav = qobject_cast<NavigationController *>(parentScreen())) {
        nav->popViewController(true);
        return;
    }
    dismissScreen(true);
}

void SetupInstructionsVC::qsWillPresentModallyWithNavController(QSNavigationController *)
{
}

Label *SetupInstructionsVC::addBasicLabel(QWidget *parent, const QString &labelText, double points,
                                          const QColor &colour)
{
    // Every label here wraps and may shrink its text to 60% to fit; callers change font and
    // alignment afterwards.
    auto *label = new WrappingLabel(parent);
    label->setTextColor(colour);
    label->setFont(pointFont(points, false));
    label->setMinimumScaleFactor(0.6);
    label->setText(labelText);
    return label;
}

void SetupInstructionsVC::loadView()
{
    View *root = UIViewControllerQS::initialiseFlexibleView(this);
    root->setBackgroundColor(Qt::black);
    UIViewReelcastStyling::qsSetBackground(root);

    welcomeLabel_ = addBasicLabel(root, SetupStrings::mainTitle(), 24, Qt::white);
    welcomeLabel_->setFont(pointFont(24, true));
    welcomeLabel_->setTextAlignment(Qt::AlignCenter);

    // The title over the offer; the e-mail panel, made when first shown, lies over the same place
    // (and over the title on a phone), so that the two panels fade into each other.
    auto *layout = new QGridLayout(root);
    layout->setSpacing(10);
    layout->addWidget(welcomeLabel_, 0, 0);
    // The offer panel sits in row 1 and takes all spare height.
    layout->addWidget(makeOfferView(root), 1, 0);
    layout->setRowStretch(1, 1);
    // Needs the offer layout, spacer and tablet title made by makeOfferView, so it must follow
    // that call.
    applySizeClass();
    // The screen lives for the process and its window may change size under it: it follows the
    // window's size class, so that a phone-sized window never shows the tablet's margins.
    root->installEventFilter(this);
    // No email panel exists yet, so this only shows the offer and sets the alphas at once, with no
    // fade.
    showEmailView(false, false);
    // From the keyboard: the choices take the keys first (arrows and Return); Escape leaves the
    // e-mail panel for the offer, and the offer as its skip row does.
    root->setFocusProxy(table_);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), root);
    // Escape fires only while focus is inside this screen's view.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    QPointer<SetupInstructionsVC> self(this);
    connect(escape, &QShortcut::activated, this, [self] {
        if (!self)
            return;
        // The email panel counts as showing once it is more than half faded in, so Escape during a
        // fade acts on the panel that is mostly visible.
        if (self->emailView_ && self->emailView_->isVisible() && self->emailView_->alpha() > 0.5)
            self->cancelEmail();
        else
            self->skip();
    });
}

// Hides the email panel at once, records that the page was seen, then leaves the screen.
void SetupInstructionsVC::skip()
{
    showEmailView(false, false);
    setHaveSeenSetupPage();
    cancel();
}

bool SetupInstructionsVC::eventFilter(QObject *watched, QEvent *event)
{
    // The window's new size class is known once the window has taken its new size, which it does
    // after the layer it holds has resized this screen: the check waits for that.
    if (event->type() == QEvent::Resize && isViewLoaded() && watched == view() && !sizeClassCheckPosted_) {
        // However many resize events arrive before the queued check runs, only one check is
        // posted; the flag is cleared when it runs.
        sizeClassCheckPosted_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                sizeClassCheckPosted_ = false;
                // Layout is redone only when the size class actually changed.
                if (tablet_ != isTabletSized())
                    applySizeClass();
            },
            Qt::QueuedConnection);
    }
    // Events are passed on, never consumed here.
    return Screen::eventFilter(watched, event);
}

// Reads the idiom reported by the shared device profile.
bool SetupInstructionsVC::isTabletSized()
{
    return DeviceProfile::sharedInstance().idiom() == DeviceProfile::Idiom::Tablet;
}

void SetupInstructionsVC::applySizeClass()
{
    // Stored first, so welcomeAlpha, called below, sees the new class.
    tablet_ = isTabletSized();
    const bool tablet = tablet_;
    auto *grid = qobject_cast<QGridLayout *>(view()->layout());
    // Before the view has its grid there is nothing to adjust.
    if (!grid)
        return;
    // Tablets get 20-pixel side margins and phones none; top and bottom are 20 on both.
    grid->setContentsMargins(tablet ? 20 : 0, 20, tablet ? 20 : 0, 20);

    const int offerMargin = tablet ? 60 : 20;
    offerLayout_->setContentsMargins(offerMargin, tablet ? 10 : 5, offerMargin, 10);
    offerLayout_->setSpacing(tablet ? 20 : 10);
    // The fixed gap is questionToChoices less the layout spacing: 30 − 20 = 10 on a tablet, 30 −
    // 10 = 20 on a phone.
    questionGap_->changeSize(0, questionToChoices - offerLayout_->spacing(), QSizePolicy::Minimum, QSizePolicy::Fixed);
    tabletTitle_->setVisible(tablet);
    offerLayout_->invalidate();

    // The email panel may not exist yet; showEmailView runs this again right after building it.
    if (emailView_) {
        const int emailMargin = tablet ? 40 : 20;
        emailLayout_->setContentsMargins(emailMargin, tablet ? 10 : 5, emailMargin, 10);
        emailLayout_->setSpacing(tablet ? 10 : 5);
        for (QSpacerItem *gap : std::as_const(emailGaps_))
            gap->changeSize(0, tablet ? 20 : 10, QSizePolicy::Minimum, QSizePolicy::Fixed);
        emailLayout_->invalidate();
        // On a phone the e-mail panel covers the title too.
        grid->removeWidget(emailView_);
        // Removed and re-added so the span can change: row 1 alone on a tablet, rows 0 to 1 on a
        // phone.
        grid->addWidget(emailView_, tablet ? 1 : 0, 0, tablet ? 1 : 2, 1);
        // While a fade runs, it moves the title itself; otherwise the title jumps to its new
        // alpha.
        if (emailShown_ && !fade_)
            welcomeLabel_->setAlpha(welcomeAlpha());
    }
}

qreal SetupInstructionsVC::welcomeAlpha() const
{
    // Transparent only when the email panel is shown on a phone, where the panel covers the title.
    return emailShown_ && !tablet_ ? 0.0 : 1.0;
}

View *SetupInstructionsVC::makeOfferView(View *root)
{
    // Also keeps offerLayout_, tabletTitle_, questionGap_ and table_, which applySizeClass and the
    // fades use later.
    offerView_ = new View(root);
    auto *layout = new QVBoxLayout(offerView_);
    offerLayout_ = layout;
    // Shown on tablet-sized windows only.
    tabletTitle_ = addBasicLabel(offerView_, SetupStrings::iPadTitle(), 24, SetupStrings::actionColour());
    tabletTitle_->setFont(pointFont(24, true));
    tabletTitle_->setTextAlignment(Qt::AlignCenter);
    layout->addWidget(tabletTitle_);
    const Image lineImage = ReelcastImages::named(QStringLiteral("setupLine.png"));
    auto *line = new ImageView(lineImage, offerView_);
    line->setContentMode(ImageView::ContentMode::ScaleToFill);
    // Height follows the image, rounded, but is never below one pixel.
    line->setFixedHeight(qMax(1, qRound(lineImage.size().height())));
    layout->addWidget(line);
    layout->addWidget(addBasicLabel(offerView_, SetupStrings::firstLine(), 15, SetupStrings::textColour()));

    linkLabel_ = new Label(SetupStrings::linkAddress(), offerView_);
    linkLabel_->setFont(pointFont(15, true));
    linkLabel_->setTextColor(SetupStrings::actionColour());
    linkLabel_->setTextAlignment(Qt::AlignCenter);
    linkLabel_->setNumberOfLines(1);
    linkLabel_->setAdjustsFontSizeToFitWidth(true);
    linkLabel_->setMinimumScaleFactor(0.6);
    linkLabel_->setContentsMargins(15, 10, 15, 10);
    linkLabel_->setMinimumHeight(40);
    // The border is the text colour at alpha 77 of 255.
    linkLabel_->setStyleSheet(QStringLiteral("border: 1px solid rgba(%1, %2, %3, 77); border-radius: 5px;")
                                  .arg(SetupStrings::textColour().red())
                                  .arg(SetupStrings::textColour().green())
                                  .arg(SetupStrings::textColour().blue()));
    layout->addWidget(linkLabel_);
    layout->addWidget(addBasicLabel(offerView_,
                                    text("Would you like to receive the link and complete instructions by email?"),
                                    15, SetupStrings::textColour()));
    // Zero height until applySizeClass sizes it.
    questionGap_ = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    layout->addSpacerItem(questionGap_);

    table_ = new ClassyTable(QRect(0, 0, tableWidth, tableHeight), TableView::Style::Plain, offerView_);
    // The plate takes the panel's width up to its own, centred between two stretches that share
    // what is left: a narrow window must not push it past the panel's edge.
    table_->setFixedHeight(tableHeight);
    table_->setMaximumWidth(tableWidth);
    table_->setMinimumWidth(0);
    initialiseTable();
    auto *plateRow = new QHBoxLayout;
    plateRow->setSpacing(0);
    plateRow->addStretch();
    // Stretch factor 1 on the table, with equal stretches on both sides, keeps it centred.
    plateRow->addWidget(table_, 1);
    plateRow->addStretch();
    layout->addLayout(plateRow);
    layout->addStretch(1);
    return offerView_;
}

void SetupInstructionsVC::initialiseTable()
{
    // Transparent, unseparated, fixed-height rows with no scroll bar: two rows of 46 fill the
    // 92-pixel table exactly.
    table_->setBackgroundColor(Qt::transparent);
    table_->setSeparatorStyle(TableView::SeparatorStyle::None);
    table_->setRowHeight(rowHeight);
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->setStyler(std::make_shared<GroupStyler>());
    table_->clearContents();
    // One untitled section holds both choices.
    table_->addSection(QString());
    auto templateRow = GroupCellController::create();
    // Both rows copy this template, so the height and grey selection are set once.
    templateRow->setSelectionStyle(TableViewCell::SelectionStyle::Gray);
    templateRow->setHeight(rowHeight);
    QPointer<SetupInstructionsVC> self(this);

    auto yes = templateRow->copy();
    yes->setTitle(text("Yes, Send me details"));
    yes->setLeftImageName(QStringLiteral("send.png"));
    yes->setTitleColour(SetupStrings::actionColour());
    // Yes fades in the email panel, building it first if needed.
    yes->setTapBlock([self] {
        if (self)
            self->showEmailView(true, true);
    });
    table_->addRow(yes);

    auto skip = templateRow->copy();
    skip->setTitle(text("No thanks, skip this"));
    skip->setTitleColour(Qt::white);
    // Skip marks the page as seen and leaves.
    skip->setTapBlock([self] {
        if (self)
            self->skip();
    });
    table_->addRow(skip);
    table_->reloadData();
}

View *SetupInstructionsVC::makeEmailView(QWidget *root)
{
    // Called only from showEmailView, on first show; the panel is then reused.
    emailView_ = new View(root);
    auto *layout = new QVBoxLayout(emailView_);
    emailLayout_ = layout;
    // Cleared first, because applySizeClass resizes exactly the spacers appended below.
    emailGaps_.clear();

    Label *title = addBasicLabel(emailView_, text("Receive setup instructions by email"), 24, SetupStrings::actionColour());
    title->setFont(pointFont(24, true));
    title->setTextAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    emailGaps_ << new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    layout->addSpacerItem(emailGaps_.constLast());
    layout->addWidget(addBasicLabel(emailView_, text("Please enter your email address:"), 15, Qt::white));

    emailField_ = new TextField(emailView_);
    emailField_->setBorderStyle(TextField::BorderStyle::RoundedRect);
    emailField_->setFont(pointFont(14, false));
    emailField_->setFixedHeight(36);
    contactsButton_ = new Button(emailView_);
    contactsButton_->setBackgroundImage(ReelcastImages::named(QStringLiteral("ContactsBack.png")));
    contactsButton_->setImage(ReelcastImages::named(QStringLiteral("Contacts.png")));
    contactsButton_->setAccessibleName(text("Find in address book"));
    contactsButton_->setFixedSize(44, 36);
    // Visibility starts from the latest address-book probe; later probe answers update it.
    contactsButton_->setVisible(addressBookAvailable_);
    auto *addressRow = new QHBoxLayout;
    addressRow->setSpacing(10);
    addressRow->addWidget(emailField_, 1, Qt::AlignVCenter);
    addressRow->addWidget(contactsButton_, 0, Qt::AlignVCenter);
    layout->addLayout(addressRow);

    auto *consent = new QHBoxLayout;
    consent->setSpacing(10);
    emailCheckbox_ = new CheckBox(emailView_);
    emailCheckbox_->setFixedSize(40, 40);
    emailCheckbox_->setBackgroundImage(ReelcastImages::named(QStringLiteral("emailCheckBack.png")), Control::Normal);
    emailCheckbox_->setImage(imageOrOverride(QStringLiteral("emailCheckSelected.png")), Control::Selected);
    emailCheckbox_->setShowsTouchWhenHighlighted(true);
    consent->addWidget(emailCheckbox_, 0, Qt::AlignVCenter);
    consent->addWidget(addBasicLabel(emailView_, text("Send me info on updates and new iPhone apps"), 10, Qt::white), 1,
                       Qt::AlignVCenter);
    layout->addLayout(consent);
    emailGaps_ << new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    layout->addSpacerItem(emailGaps_.constLast());

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    cancelButton_ = new Button(text("Cancel"), emailView_);
    cancelButton_->setTitleColor(SetupStrings::textColour());
    cancelButton_->setTitleColor(Qt::white, Control::Highlighted);
    cancelButton_->titleLabel()->setFont(pointFont(15, true));
    cancelButton_->setFixedSize(94, 47);
    sendButton_ = new Button(text("Send"), emailView_);
    sendButton_->setTitleColor(SetupStrings::actionColour());
    sendButton_->setTitleColor(Qt::white, Control::Highlighted);
    sendButton_->titleLabel()->setFont(pointFont(15, true));
    sendButton_->setFixedSize(183, 47);
    // Cancel's two images and the pressed Send image may be replaced by override images; the
    // normal Send image and icon may not.
    cancelButton_->setBackgroundImage(imageOrOverride(QStringLiteral("EmailCancel.png")), Control::Normal);
    cancelButton_->setBackgroundImage(imageOrOverride(QStringLiteral("EmailCancelPressed.png")), Control::Highlighted);
    sendButton_->setBackgroundImage(ReelcastImages::named(QStringLiteral("EmailSend.png")), Control::Normal);
    sendButton_->setBackgroundImage(imageOrOverride(QStringLiteral("EmailSendPressed.png")), Control::Highlighted);
    sendButton_->setImage(ReelcastImages::named(QStringLiteral("send.png")));
    sendButton_->setImageEdgeInsets(QMargins(0, 0, 10, 0));
    sendButton_->setTitleEdgeInsets(QMargins(10, 0, 0, 0));
    QPointer<SetupInstructionsVC> self(this);
    UIControlQSBlockButton::setTapBlock(cancelButton_, [self] { if (self) self->cancelEmail(); });
    UIControlQSBlockButton::setTapBlock(sendButton_, [self] { if (self) self->send(); });
    UIControlQSBlockButton::setTapBlock(contactsButton_, [self] { if (self) self->findContact(); });
    buttons->addStretch(1);
    buttons->addWidget(cancelButton_);
    buttons->addWidget(sendButton_);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addStretch(1);
    return emailView_;
}

void SetupInstructionsVC::viewWillAppear(bool animated)
{
    Screen::viewWillAppear(animated);
    QSAnalytics::trackScreen(ScreenName);
    // Probed on every appearance; only the newest answer is applied.
    probeAddressBook();
}

void SetupInstructionsVC::probeAddressBook()
{
    // Each probe takes a new number, and its answer is kept only if no newer probe has started. If
    // probe 3 answers after probe 4 began, 3 ≠ 4 and the answer is dropped.
    const quint64 probe = ++probe_;
    QPointer<SetupInstructionsVC> self(this);
    AddressBook::shared().probe([self, probe](const AddressBookListing &listing) {
        if (!self || probe != self->probe_)
            return;
        // Remembered for validEmail's message and for a contacts button made later.
        self->addressBookAvailable_ = listing.isAvailable();
        if (self->contactsButton_)
            self->contactsButton_->setVisible(self->addressBookAvailable_);
    });
}

Image SetupInstructionsVC::imageOrOverride(const QString &name) const
{
    // Swaps the extension for -override.png: EmailCancel.png looks for EmailCancel-override.png,
    // and a name without an extension just gains the suffix. If no override loads, the normal
    // image is used.
    const QString suffix = QFileInfo(name).suffix();
    const QString base = suffix.isEmpty() ? name : name.left(name.size() - suffix.size() - 1);
    const Image override = Image::named(base + QStringLiteral("-override.png"));
    return override.isNull() ? ReelcastImages::named(name) : override;
}

void SetupInstructionsVC::findContact()
{
    // Built once and reused on later taps.
    if (!picker_) {
        picker_ = new PeoplePickerNavigationController(this);
        picker_->setPeoplePickerDelegate(this);
        // The application's bars are dark: the title reads in white on them.
        picker_->navigationBar()->setTitleColor(Qt::white);
    }
    // Nothing is presented if this screen already shows another.
    if (presentedScreen())
        return;
    presentScreen(picker_, true);
}

void SetupInstructionsVC::peoplePickerNavigationControllerDidCancel(PeoplePickerNavigationController *)
{
    // Dismisses what this screen presented, which here is the picker.
    dismissScreen(true);
}

bool SetupInstructionsVC::shouldContinueAfterSelectingPerson(PeoplePickerNavigationController *,
                                                             const AddressBookPerson &)
{
    // Lets the picker go on to the person's properties.
    return true;
}

bool SetupInstructionsVC::shouldContinueAfterSelectingPersonProperty(PeoplePickerNavigationController *,
                                                                     const AddressBookPerson &person, Property property,
                                                                     int identifier)
{
    // Only an email property with an index inside the person's list fills the field; any other
    // pick still closes the picker.
    if (property == Property::Email && identifier >= 0 && identifier < person.emails.size())
        emailField_->setText(person.emails.at(identifier));
    dismissScreen(true);
    // Brings the email panel back with focus in the field.
    showEmailView(true, true);
    // Returning false tells the picker the choice was handled here.
    return false;
}

void SetupInstructionsVC::showEmailView(bool show, bool animate)
{
    // Loads the view first, so offerView_, welcomeLabel_ and table_ exist.
    view();
    if (show)
        QSAnalytics::trackScreen(EmailScreenName);
    // The email page is made when it first shows: most first launches never open it, and the
    // set-up screen comes up with the program's first window.
    if (show && !emailView_) {
        makeEmailView(view());
        emailView_->setAlpha(0);
        // Starts transparent and takes the current size class's margins and grid placement before
        // fading in.
        applySizeClass();
    }
    // Set before the fades are built, since welcomeAlpha reads it.
    emailShown_ = show;
    // Any running fade is cancelled, so only the new one moves the alphas; 0 means none is
    // running.
    Animations::cancel(fade_);
    fade_ = 0;
    // Both show while they fade; the one coming lies on top and takes the clicks.
    offerView_->show();
    if (emailView_)
        emailView_->show();
    if (show && emailView_)
        emailView_->raise();
    else
        offerView_->raise();
    if (show && emailField_) {
        // The result is only logged.
        const bool focused = emailField_->becomeFirstResponder();
        QSLogDebug("email first responder: %d", int(focused));
    } else if (emailField_) {
        // Checked before resigning: if the field had focus, focus moves to the table so the
        // keyboard still reaches the screen.
        const bool typing = emailField_->lineEdit()->hasFocus();
        emailField_->resignFirstResponder();
        if (typing)
            table_->setFocus(Qt::OtherFocusReason);
    }
    // Each view fades from where it is now to where it ends; the panel that ends transparent
    // then hides.
    struct Fade
    {
        QPointer<View> view;
        qreal from;
        qreal to;
    };
    // A missing email panel counts as alpha 0, and its guarded pointer is null, so apply skips it.
    const QList<Fade> fades{{offerView_.data(), offerView_->alpha(), show ? 0.0 : 1.0},
                            {emailView_.data(), emailView_ ? emailView_->alpha() : 0.0, show ? 1.0 : 0.0},
                            {welcomeLabel_.data(), welcomeLabel_->alpha(), welcomeAlpha()}};
    // Linear: a view going from 0.4 to 0 is at 0.2 when t is 0.5.
    const auto apply = [fades](qreal t) {
        for (const Fade &fade : fades) {
            if (fade.view)
                fade.view->setAlpha(fade.from + (fade.to - fade.from) * t);
        }
    };
    QPointer<SetupInstructionsVC> self(this);
    // Hides the offer when the email panel ends shown, and the email panel otherwise.
    const auto finish = [self, show] {
        if (!self)
            return;
        self->offerView_->setVisible(!show);
        if (self->emailView_)
            self->emailView_->setVisible(show);
    };
    if (!animate) {
        // Without animation the end state is set at once.
        apply(1);
        finish();
        return;
    }
    fade_ = Animations::animate(
        this, 0.0, 1.0, FadeSeconds, [apply](const QVariant &t) { apply(t.toDouble()); },
        [self, finish](bool finished) {
            // A fade that was cancelled, or outlived its screen, does nothing here, leaving
            // visibility to the fade that replaced it.
            if (!self || !finished)
                return;
            self->fade_ = 0;
            finish();
        });
}

bool SetupInstructionsVC::validEmail(const QString &address)
{
    QString message;
    if (address.isEmpty()) {
        // The find icon is mentioned only where it shows.
        message = qsFormat("%@\n\n%@",
                           addressBookAvailable_
                               ? text("It looks like your email is blank. Please enter your email address, or use the "
                                      "find icon to find it in your address book.")
                               : text("It looks like your email is blank. Please enter your email address."),
                           text("Or just tap the skip button to skip this entirely."));
    } else if (address.contains(QLatin1Char('+'))) {
        // Plus signs are refused before the general check.
        message = text("Annoyingly, my ruby on rails server can't handle the plus sign. Sorry");
    } else if (address.length() > 8 && address.contains(QLatin1Char('@'), Qt::CaseInsensitive)
               && address.contains(QLatin1Char('.'), Qt::CaseInsensitive)) {
        return true;
    } else {
        message = text("That doesn't look like a valid email address.\n\n(Just tap the skip button to skip this "
                       "entirely.)");
    }
    QSBlockAlertView::alertWithTitle(text("Please check your email"), message, text("Ok"))->show();
    return false;
}

// Shown when no service address is set; Help closes this screen before the hub opens the help
// page.
void SetupInstructionsVC::serviceUnavailable()
{
    QPointer<SetupInstructionsVC> self(this);
    auto alert = QSBlockAlertView::alertWithTitle(
        text("Service unavailable"),
        qsFormat("%@\n\n%@", text("Setup instructions cannot be sent by email from this build."),
                 text("The help pages explain how to set up the helper, or go to:") + QLatin1Char(' ')
                     + SetupStrings::linkAddress()),
        text("Ok"));
    alert->addButtonWithTitle(text("Help"), [self] {
        if (!self)
            return;
        self->cancel();
        HubController::sharedInstance().showHelpPage(QStringLiteral("help"));
    });
    alert->show();
}

// The address is checked, then the service address, then the offer panel fades back and the
// request goes out. The seen and requested flags are set as soon as it is sent, whatever the
// answer.
void SetupInstructionsVC::send()
{
    const QString address = emailField_->text();
    if (!validEmail(address))
        return;
    // An empty service address stops here, with the email panel still up.
    const QString base = serviceAddress();
    if (base.isEmpty()) {
        serviceUnavailable();
        return;
    }
    showEmailView(false, true);
    QPointer<SetupInstructionsVC> self(this);
    // The device id and address are escaped for the query; subscribe is 1 when the box is ticked,
    // else 0.
    NSURLConnectionQS::sendAsynchronousUrlString(
        base + qsFormat("setup_request/create?application=%@&udid=%@&email=%@&subscribe=%d", Application,
                        NSStringQS::fullyEscapedStringForUrl(PersistentUserDefaults::qsDeviceId()),
                        NSStringQS::fullyEscapedStringForUrl(address), int(emailCheckbox_->isSelected())),
        NSURLConnectionQS::mainQueue(), [self](const URLResponse &response, const QByteArray &, const URLError &error) {
            // An answer arriving after the screen is gone is dropped.
            if (!self)
                return;
            if (succeeded(response, error))
                self->setupRequestSucceeded();
            else
                self->setupRequestFailed();
        });
    setHaveSeenSetupPage();
    QSAnalytics::logEvent(QStringLiteral("requestedSetupEmail"));
    // Lets setHaveSetupSuccesfully report the setup once it succeeds.
    NSUserDefaultsQS::setBool(true, DidRequestSetupHelpKey);
}

// Confirms the request, then closes the screen.
void SetupInstructionsVC::setupRequestSucceeded()
{
    QSBlockAlertView::alertWithTitle(
        text("Request Sent"),
        qsFormat("%@\n\n%@\n\n%@", text("Setup details should arrive by email shortly"),
                 text("If you don't get details in 5 minutes, please check your spam filter, or just go to:"),
                 SetupStrings::linkAddress()),
        text("Ok"))
        ->show();
    cancel();
    QSAnalytics::logEvent(QStringLiteral("requestedSetupEmail - succeeded"));
}

void SetupInstructionsVC::setupRequestFailed()
{
    QSBlockAlertView::alertWithTitle(
        text("Doh!"),
        qsFormat("%@\n\n%@", text("We couldn't contact Quellmoor Software. Please either try again later, or go to:"),
                 SetupStrings::linkAddress()),
        text("Ok"))
        ->show();
    // Keeps the offer panel up, as send already left it, so the user can try again or skip.
    showEmailView(false, true);
    QSAnalytics::logEvent(QStringLiteral("requestedSetupEmail - failed"));
}
