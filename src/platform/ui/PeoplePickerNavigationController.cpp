/*
 * Builds the picker around a single list screen and ties it to the address book and the delegate.
 * Each viewWillAppear starts a fresh read whose answer is stored in listing_ and handed to the
 * list, and pick looks the person up in that same listing_. Cancel, by the bar button or by
 * Escape, goes to the delegate, or dismisses the picker when there is none.
 */
#include "platform/ui/PeoplePickerNavigationController.h"

#include "platform/AddressBook.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PeoplePickerListScreen.h"
#include "platform/ui/PeoplePickerNavigationControllerDelegate.h"

#include <QKeyEvent>

PeoplePickerNavigationController::PeoplePickerNavigationController(QObject *parent)
    : NavigationController(nullptr, parent)
    , list_(new PeoplePickerListScreen(this))
{
    list_->setTitle(Title);
    list_->navigationItem()->setRightBarButtonItem(
        new BarButtonItem(CancelTitle, BarButtonItem::Style::Plain, this, [this] { cancel(); }, list_));
    connect(list_, &PeoplePickerListScreen::picked, this, &PeoplePickerNavigationController::pick);
    // The list is the only screen on the stack.
    setViewControllers({list_}, false);
}

void PeoplePickerNavigationController::viewWillAppear(bool animated)
{
    NavigationController::viewWillAppear(animated);
    // Read afresh each time; an answer to an earlier reading is dropped.
    const quint64 reading = ++reading_;
    list_->showReading();
    QPointer<PeoplePickerNavigationController> self(this);
    AddressBook::shared().readPeople([self, reading](const AddressBookListing &listing) {
        if (!self || reading != self->reading_)
            return;
        self->listing_ = listing;
        self->list_->showListing(listing);
    });
}

bool PeoplePickerNavigationController::eventFilter(QObject *watched, QEvent *event)
{
    // Escape cancels only while the list is the sole screen and no modifier is held; other keys,
    // and Escape on deeper screens, go on to the navigation controller.
    if (isViewLoaded() && watched == view() && event->type() == QEvent::KeyPress && count() == 1) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            cancel();
            return true;
        }
    }
    return NavigationController::eventFilter(watched, event);
}

void PeoplePickerNavigationController::cancel()
{
    if (delegate_)
        delegate_->peoplePickerNavigationControllerDidCancel(this);
    else
        dismissScreen(true);
}

void PeoplePickerNavigationController::pick(int person, int email)
{
    // The index is checked against listing_, the listing the rows were built from.
    if (person < 0 || person >= listing_.people().size())
        return;
    // A copy: the delegate may take the picker away while it answers.
    const AddressBookPerson picked = listing_.people().at(person);
    QPointer<PeoplePickerNavigationController> self(this);
    // Stops when there is no delegate, when it declines, or when answering destroyed the picker or
    // cleared its delegate; the address index is passed on as the identifier.
    if (!delegate_ || !delegate_->shouldContinueAfterSelectingPerson(this, picked) || !self || !delegate_)
        return;
    delegate_->shouldContinueAfterSelectingPersonProperty(
        this, picked, PeoplePickerNavigationControllerDelegate::Property::Email, email);
}
