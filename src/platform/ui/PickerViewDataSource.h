#pragma once

class PickerView;

// What a PickerView shows: how many wheels (components) and how many rows each has.
class PickerViewDataSource
{
public:
    virtual ~PickerViewDataSource();

    virtual int numberOfComponents(PickerView *picker) = 0;
    virtual int numberOfRowsInComponent(PickerView *picker, int component) = 0;
};
