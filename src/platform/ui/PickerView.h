#pragma once

#include "platform/ui/FocusMark.h"
#include "platform/ui/View.h"

#include <QHash>
#include <QList>
#include <QPointer>

class PickerViewDataSource;
class PickerViewDelegate;

// The platform's spinning picker: side-by-side wheels (components) of rows, the chosen row of each
// centred in the picker in a marked band. Rows are the delegate's own views or its titles. On a
// desktop the wheels turn with the mouse wheel over them, the Up/Down arrows (Left/Right change the
// wheel the keys act on), Home/End, a click on a row, and typing the start of a row's title.
// Main thread only. The data source and delegate are not owned and must outlive the picker.
class PickerView : public View
{
    Q_OBJECT
public:
    explicit PickerView(QWidget *parent = nullptr);
    ~PickerView() override;

    void setDataSource(PickerViewDataSource *dataSource) { dataSource_ = dataSource; }
    void setDelegate(PickerViewDelegate *delegate) { delegate_ = delegate; }

    int numberOfComponents() const { return int(selected_.size()); }
    int numberOfRowsInComponent(int component) const;
    // -1 for a component that does not exist or has no rows.
    int selectedRowInComponent(int component) const;
    // Moves the wheel to the row (clamped to its rows); the delegate is not told.
    void selectRow(int row, int component, bool animated = false);
    void reloadAllComponents();
    void reloadComponent(int component);
    // The size of a row of the component, as laid out.
    QSize rowSizeForComponent(int component) const;
    // The row view shown for the row, when the delegate gave one and the row is on screen.
    QWidget *viewForRow(int row, int component) const;
    // Where the row of the component is drawn now (it may lie outside the bounds).
    QRect rectForRow(int row, int component) const;

    // The wheel the arrow keys and typing act on.
    int focusedComponent() const { return focused_; }
    // The marked band across the component's chosen row, in the middle of the picker.
    QRect selectionRect(int component) const;
    // Whether the focus ring shows (the picker has the focus from the keyboard).
    bool showsFocusMark() const { return focusMark_.isShown(); }

    QSize intrinsicContentSize() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    int componentAt(int x) const;
    QRect componentRect(int component) const;
    int rowHeight(int component) const;
    void userSelect(int row, int component);
    void layoutRowViews();
    void typeAhead(const QString &text);

    PickerViewDataSource *dataSource_ = nullptr;
    PickerViewDelegate *delegate_ = nullptr;
    QList<int> rows_;     // rows per component
    QList<int> selected_; // chosen row per component
    // Row views per component, keyed by row; only the rows within the bounds are kept.
    QList<QHash<int, QPointer<QWidget>>> views_;
    int focused_ = 0;
    FocusMark focusMark_{this, false};
    int wheelRemainder_ = 0;
    QString typed_;
    qint64 typedAtMs_ = 0;
};
