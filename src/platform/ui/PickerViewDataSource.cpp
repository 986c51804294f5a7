/*
 * Defines the data source interface's virtual destructor out of line.
 */
#include "platform/ui/PickerViewDataSource.h"

PickerViewDataSource::~PickerViewDataSource() = default;
