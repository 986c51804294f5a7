/*
 * Defines the delegate's virtual destructor out of line; it does nothing.
 */
#include "library/downloads/SimpleDownloadDelegate.h"

SimpleDownloadDelegate::~SimpleDownloadDelegate() = default;
