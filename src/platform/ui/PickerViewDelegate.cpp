/*
 * Base answers that a delegate subclass overrides only where it needs to: width 0, row height 32,
 * an empty title, no row view, and selections ignored.
 */
#include "platform/ui/PickerViewDelegate.h"

PickerViewDelegate::~PickerViewDelegate() = default;

int PickerViewDelegate::widthForComponent(PickerView *, int)
{
    return 0;
}

int PickerViewDelegate::rowHeightForComponent(PickerView *, int)
{
    return 32;
}

QString PickerViewDelegate::titleForRow(PickerView *, int, int)
{
    return {};
}

QWidget *PickerViewDelegate::viewForRow(PickerView *, int, int, QWidget *)
{
    return nullptr;
}

void PickerViewDelegate::didSelectRow(PickerView *, int, int)
{
}
