#pragma once

#include "platform/AddressBookPerson.h"

class PeoplePickerNavigationController;

// What a people picker tells its delegate. The picker asks about the person first and, when the
// delegate lets it go on, about the value picked.
class PeoplePickerNavigationControllerDelegate
{
public:
    // The properties a picker shows: e-mail addresses only, here.
    enum class Property { Email };

    virtual ~PeoplePickerNavigationControllerDelegate();

    // The user cancelled; the delegate takes the picker away.
    virtual void peoplePickerNavigationControllerDidCancel(PeoplePickerNavigationController *picker) = 0;
    // The user picked a person; true lets the picker go on to the value picked.
    virtual bool shouldContinueAfterSelectingPerson(PeoplePickerNavigationController *picker,
                                                    const AddressBookPerson &person) = 0;
    // The user picked one of the person's values (identifier: its index in the person's values of
    // that property); true lets the picker carry out its own action, which on this desktop is none.
    virtual bool shouldContinueAfterSelectingPersonProperty(PeoplePickerNavigationController *picker,
                                                            const AddressBookPerson &person, Property property,
                                                            int identifier) = 0;
};
