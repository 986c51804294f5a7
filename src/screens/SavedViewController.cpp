/*
 * Lets the user view, edit, create and delete one saved remote through a name field and an address
 * field. Callers set the remote and the start-editing flag, then present the shared instance.
 * viewWillAppear loads the fields from the remote and enters or leaves editing, while setEditing
 * swaps the bar items between Edit/Done and Save/Cancel and shows the delete button only for an
 * existing remote. Saving adds the default port to the address, first creating and registering a
 * remote if there is none. A flag set before pushing the help page makes the next appearance keep
 * what was typed instead of reloading it.
 */
#include "screens/SavedViewController.h"

#include "analytics/QSAnalytics.h"
#include "foundation/NSNotificationCenterQS.h"
#include "foundation/QSBlockActionSheet.h"
#include "foundation/QSInsetTextField.h"
#include "foundation/UIControlQSBlockButton.h"
#include "foundation/UIFontQS.h"
#include "foundation/UIViewControllerQS.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/Remote.h"
#include "helperlink/SavedRemotes.h"
#include "platform/QsFormat.h"
#include "platform/ui/Animations.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Popover.h"
#include "platform/ui/View.h"
#include "screens/shell/HubController.h"
#include "screens/shell/HubScreens.h"
#include "screens/shell/QSDrawerController.h"
#include "screens/shell/QSNavigationController.h"
#include "screens/shell/QSPopoverOwner.h"
#include "screens/style/QSInsetTextFieldReelcastStyling.h"
#include "screens/style/UIButtonReelcastStyling.h"
#include "screens/style/UIViewReelcastStyling.h"
#include "screens/style/UIColorReelcast2Styling.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
// Returning the pointer by reference lets sharedInstance and resetForTesting share and replace the
// same process-wide slot.
SavedViewController *&instance()
{
    static SavedViewController *screen = nullptr;
    return screen;
}

constexpr int margin = 10;
constexpr int largeMargin = 20;
constexpr int textFieldHeight = 35;
} // namespace

SavedViewController &SavedViewController::sharedInstance()
{
    // Created on the first call and kept until resetForTesting deletes it.
    if (!instance())
        instance() = new SavedViewController;
    return *instance();
}

void SavedViewController::resetForTesting()
{
    delete instance();
    instance() = nullptr;
}

QString SavedViewController::addressWithPort(const QString &address)
{
    // Any colon counts as a port already given, so "myhost" becomes "myhost:54340" but "myhost:80"
    // is kept. An IPv6 literal also contains colons and gets no port. Empty text becomes ":54340".
    if (address.contains(QLatin1Char(':'), Qt::CaseInsensitive))
        return address;
    return address + DefaultPortSuffix;
}

void SavedViewController::loadView()
{
    setTitle(QStringLiteral("Saved Remote"));
    navigationItem()->setRightBarButtonItem(editButtonItem());
    View *root = UIViewControllerQS::initialiseFlexibleView(this);
    UIViewReelcastStyling::qsSetBackground(root);

    auto makeLabel = [root](const QString &text) {
        auto *label = new Label(text, root);
        label->setFont(UIFontQS::qsPreferredFontForTextStyle(2));
        label->setTextColor(UIColorReelcast2Styling::blueReelcast());
        label->setTextAlignment(Qt::AlignRight);
        label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        return label;
    };
    auto makeField = [root](const QString &placeholder) {
        auto *field = new QSInsetTextField(root);
        field->setPlaceholder(placeholder);
        QSInsetTextFieldReelcastStyling::styleReelcast(field);
        field->setFixedHeight(textFieldHeight);
        field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        return field;
    };
    // action is a pointer to member function, so each button calls its own method through a
    // guarded pointer and does nothing once the screen is gone.
    auto makeButton = [this, root](const QString &title, void (SavedViewController::*action)()) {
        Button *button = UIButtonReelcastStyling::flexibleBlueButton();
        button->setParent(root);
        button->setTitle(title);
        QPointer<SavedViewController> self(this);
        UIControlQSBlockButton::setTapBlock(button, [self, action] {
            if (self)
                (self->*action)();
        });
        return button;
    };

    Label *nameLabel = makeLabel(QStringLiteral("Name"));
    Label *ipLabel = makeLabel(QStringLiteral("Address"));
    nameField_ = makeField(QStringLiteral("My Desktop"));
    ipField_ = makeField(QStringLiteral("e.g. 192.168.1.1"));
    QPointer<SavedViewController> self(this);
    // Return in either field is routed to textFieldShouldReturn. If the screen has been destroyed,
    // the key is simply accepted.
    nameField_->setShouldReturn([self] { return self ? self->textFieldShouldReturn(self->nameField_) : true; });
    ipField_->setShouldReturn([self] { return self ? self->textFieldShouldReturn(self->ipField_) : true; });
    helpButton_ = makeButton(QStringLiteral("Help"), &SavedViewController::help);
    deleteButton_ = makeButton(QStringLiteral("Delete Remote"), &SavedViewController::deleteRemote);

    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(largeMargin, margin, largeMargin, margin);
    layout->setSpacing(margin);
    // Labels sit in column 0 and are right-aligned, and the fields expand in column 1, so both
    // rows line up on one edge.
    auto *fields = new QGridLayout;
    fields->setHorizontalSpacing(margin);
    fields->setVerticalSpacing(margin);
    fields->addWidget(nameLabel, 0, 0);
    fields->addWidget(nameField_, 0, 1);
    fields->addWidget(ipLabel, 1, 0);
    fields->addWidget(ipField_, 1, 1);
    layout->addLayout(fields);
    layout->addWidget(helpButton_, 0, Qt::AlignHCenter);
    layout->addWidget(deleteButton_, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

void SavedViewController::setRemote(const std::shared_ptr<Remote> &remote)
{
    // Clearing the help flag makes the next appearance load the new remote, even if the help page
    // was left open.
    remote_ = remote;
    returningFromHelp_ = false;
}

void SavedViewController::setStartEditing(bool start)
{
    startEditing_ = start;
    returningFromHelp_ = false;
}

void SavedViewController::viewWillAppear(bool animated)
{
    Screen::viewWillAppear(animated);
    QSAnalytics::trackScreen(QStringLiteral("SavedViewController"));
    // Back from the help page the editor is as it was left: what was typed, and the mode.
    if (returningFromHelp_) {
        returningFromHelp_ = false;
        if (isEditing())
            nameField_->becomeFirstResponder();
        return;
    }
    // A normal appearance reloads the fields from the remote and discards any unsaved typing.
    updateDetails();
    if (startEditing_) {
        // The flag is consumed, so only the first appearance after setStartEditing(true) opens in
        // edit mode.
        startEditing_ = false;
        setEditing(true, true);
    } else {
        setEditing(false, false);
    }
}

void SavedViewController::updateDetails()
{
    view();
    nameField_->setText(remote_ ? remote_->name() : QString());
    ipField_->setText(remote_ ? remote_->host() : QString());
}

void SavedViewController::setEditing(bool editing, bool animated)
{
    Screen::setEditing(editing, animated);
    view();
    nameField_->setEnabled(editing);
    ipField_->setEnabled(editing);
    // With no remote the delete button fades to alpha 0, so a new remote cannot be deleted before
    // it exists. The animation starts from the current alpha.
    const qreal alpha = remote_ ? 1.0 : 0.0;
    if (animated) {
        // The animation callback holds a guarded pointer, since the button can be destroyed before
        // the animation ends.
        QPointer<Button> button = deleteButton_;
        Animations::animate(deleteButton_, deleteButton_->alpha(), alpha, Animations::standardDuration,
                            [button](const QVariant &value) {
                                if (button)
                                    button->setAlpha(value.toReal());
                            });
    } else {
        deleteButton_->setAlpha(alpha);
    }
    // Only a visible button can be tapped.
    deleteButton_->setEnabled(remote_ != nullptr);

    QPointer<SavedViewController> self(this);
    // In edit mode the bar shows Save and Cancel, and the name field takes focus. Otherwise it
    // shows the Edit item and a Done that closes the screen.
    if (editing) {
        navigationItem()->setRightBarButtonItem(new BarButtonItem(
            QStringLiteral("Save"), BarButtonItem::Style::Done, this, [self] { if (self) self->save(); }, this));
        navigationItem()->setLeftBarButtonItem(new BarButtonItem(
            BarButtonItem::SystemItem::Cancel, this, [self] { if (self) self->cancel(); }, this));
        nameField_->becomeFirstResponder();
    } else {
        navigationItem()->setRightBarButtonItem(editButtonItem());
        navigationItem()->setLeftBarButtonItem(new BarButtonItem(
            BarButtonItem::SystemItem::Done, this, [self] { if (self) self->close(); }, this));
    }
}

void SavedViewController::save()
{
    // Validation runs before leaving edit mode, so the fields the mode change leaves behind
    // already show the stored values.
    validateChanges();
    setEditing(false, true);
}

void SavedViewController::validateChanges()
{
    SavedRemotes *archive = CentralAccessFactory::sharedFactory().savedRemotes();
    // A new remote is marked as saved and registered in the archive before its host and name are
    // set; remote_->save below stores those values.
    if (!remote_) {
        remote_ = std::make_shared<Remote>();
        remote_->setIsSavedRemote(true);
        archive->saveRemote(remote_->savedRemote());
    }
    const QString address = addressWithPort(ipField_->text());
    // The port-completed address is written back into the field so the user sees what was stored.
    ipField_->setText(address);
    remote_->setHost(address);
    remote_->setName(nameField_->text());
    remote_->save();
    updateDetails();
}

void SavedViewController::cancel()
{
    // Reloading first throws away the typed text, so the remote keeps its old values before the
    // screen closes.
    updateDetails();
    setEditing(false, true);
    close();
}

void SavedViewController::close()
{
    dismissScreen(true);
}

void SavedViewController::help()
{
    auto *stack = ancestorScreen<QSNavigationController>();
    // The help page is pushed onto the enclosing navigation stack, so without one there is nowhere
    // to show it.
    if (!stack)
        return;
    const QString page = QStringLiteral("helpManualEntry");
    Screen *help = HubScreens::current().helpPage(HubController::siteUrl(qsFormat("MobileHelp/Reelcast_Site/%@.htm", page)),
                                                  page, QStringLiteral("htm"), QStringLiteral("Reelcast_Site"));
    if (!help)
        return;
    // Set only once a page exists, so a failed lookup does not stop the next appearance from
    // reloading the fields.
    returningFromHelp_ = true;
    stack->pushViewController(help, true, 1);
}

void SavedViewController::deleteRemote()
{
    // Deletion waits for a confirmation sheet; Cancel leaves everything as it was.
    auto sheet = QSBlockActionSheet::sheetWithTitle(QStringLiteral("Delete this remote?"), QStringLiteral("Cancel"));
    QPointer<SavedViewController> self(this);
    sheet->addButtonWithTitle(QStringLiteral("Delete"), [self] {
        if (self)
            self->reallyDeleteRemote();
    });
    sheet->showInView(view());
}

void SavedViewController::reallyDeleteRemote()
{
    // With no remote there is nothing to delete, and the screen simply closes.
    if (remote_)
        CentralAccessFactory::sharedFactory().savedRemotes()->deleteRemote(remote_->savedRemote());
    close();
}

bool SavedViewController::textFieldShouldReturn(QSInsetTextField *field)
{
    // A desktop has no keyboard to hide: Return goes on to the address, and there saves, as the
    // bar's Save does.
    if (field == nameField_) {
        ipField_->becomeFirstResponder();
        return true;
    }
    // Return in the address field saves only while editing, the same way the bar's Save does.
    if (isEditing())
        save();
    return true;
}
