#pragma once

#include <QString>

class PickerView;
class QWidget;

// How a PickerView draws its rows and whom it tells about the user's choices. Every question has
// an answer meaning "nothing special": equal widths, 32-point rows, no title.
class PickerViewDelegate
{
public:
    virtual ~PickerViewDelegate();

    // The component's width in points; 0 shares the picker's width equally.
    virtual int widthForComponent(PickerView *picker, int component);
    virtual int rowHeightForComponent(PickerView *picker, int component);
    // The row's text, drawn when no view is given for the row; also what typing searches.
    virtual QString titleForRow(PickerView *picker, int row, int component);
    // A view of the delegate's own for the row; reusing is a view this picker showed before for
    // the component (or null). The picker takes the view as its child. Null draws the title.
    virtual QWidget *viewForRow(PickerView *picker, int row, int component, QWidget *reusing);
    // The user chose the row (wheel, arrow keys, typing or a click); not sent for selectRow().
    virtual void didSelectRow(PickerView *picker, int row, int component);
};
