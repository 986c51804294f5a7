#pragma once

#include "platform/AddressBookListing.h"
#include "platform/ui/NavigationController.h"

#include <QPointer>

class PeoplePickerListScreen;
class PeoplePickerNavigationControllerDelegate;

// The people picker: a navigation stack titled "Contacts" whose list shows the people of the
// desktop's address book (AddressBook::shared()) with their e-mail addresses, read afresh each
// time the picker appears. Picking a row asks the delegate about the person and then about the
// address; "Cancel" and Escape tell the delegate that the user cancelled (without a delegate the
// picker takes itself away). Main thread only.
class PeoplePickerNavigationController final : public NavigationController
{
    Q_OBJECT
public:
    static inline const QString Title = QStringLiteral("Contacts");
    static inline const QString CancelTitle = QStringLiteral("Cancel");

    explicit PeoplePickerNavigationController(QObject *parent = nullptr);

    // Not held.
    void setPeoplePickerDelegate(PeoplePickerNavigationControllerDelegate *delegate) { delegate_ = delegate; }

    PeoplePickerListScreen *listScreen() const { return list_; }

    void cancel();

protected:
    void viewWillAppear(bool animated) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pick(int person, int email);

    PeoplePickerNavigationControllerDelegate *delegate_ = nullptr;
    PeoplePickerListScreen *list_ = nullptr;
    AddressBookListing listing_;
    quint64 reading_ = 0;
};
