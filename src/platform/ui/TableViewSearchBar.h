#pragma once

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

class Button;
class QLineEdit;

// The search bar a table shows above its rows: a search field and, while searching, a Cancel
// button. Escape in the field counts as Cancel.
class TableViewSearchBar : public View
{
    Q_OBJECT
public:
    enum class BarStyle { Default = 0, Black = 1 };

    static constexpr int defaultWidth = 320;
    static constexpr int defaultHeight = 44;

    explicit TableViewSearchBar(QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    QString placeholder() const;
    void setPlaceholder(const QString &placeholder);
    BarStyle barStyle() const { return barStyle_; }
    void setBarStyle(BarStyle style);
    bool showsCancelButton() const { return showsCancel_; }
    void setShowsCancelButton(bool shows);

    // Drawn over the whole bar instead of its style's fill; a null image restores the fill.
    Image backgroundImage() const { return background_; }
    void setBackgroundImage(const Image &image);
    // Drawn behind the search field instead of the field's own frame.
    Image searchFieldBackgroundImage() const { return fieldBackground_; }
    void setSearchFieldBackgroundImage(const Image &image);
    // How far the search text moves right (points).
    int searchTextPositionAdjustment() const { return textShift_; }
    void setSearchTextPositionAdjustment(int points);

    QLineEdit *textField() const { return field_; }
    Button *cancelButton() const { return cancel_; }
    // Gives up the keyboard focus to the screen around the bar (KeyFocus::leave).
    void resignFirstResponder();

    QSize intrinsicContentSize() const override;

signals:
    void textDidBeginEditing();
    void textChanged(const QString &text);
    void searchButtonClicked();
    void cancelButtonClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutParts();

    QLineEdit *field_;
    Button *cancel_;
    BarStyle barStyle_ = BarStyle::Default;
    bool showsCancel_ = false;
    Image background_;
    Image fieldBackground_;
    int textShift_ = 0;
};
