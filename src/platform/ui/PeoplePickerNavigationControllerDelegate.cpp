/*
 * Defines the delegate interface's virtual destructor out of line.
 */
#include "platform/ui/PeoplePickerNavigationControllerDelegate.h"

PeoplePickerNavigationControllerDelegate::~PeoplePickerNavigationControllerDelegate() = default;
