/*
 * Defines the interface's virtual destructor out of line, so implementers can be deleted through a
 * QS_NeedsParentViewController pointer.
 */
#include "foundation/QS_NeedsParentViewController.h"

QS_NeedsParentViewController::~QS_NeedsParentViewController() = default;
