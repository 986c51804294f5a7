/*
 * The out-of-line virtual destructor of the cancel-notification interface.
 */
#include "platform/ui/ProgressHUDDelegate.h"

ProgressHUDDelegate::~ProgressHUDDelegate() = default;
