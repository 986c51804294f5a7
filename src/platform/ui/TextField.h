#pragma once

#include "platform/ui/Control.h"

#include <functional>

class QLineEdit;

// A one-line text field. Its text sits in textRectForBounds() while idle and in
// editingRectForBounds() while edited (subclasses inset them). Reports editing did begin,
// changed, did end, and did end on exit (Return), as control events.
class TextField : public Control
{
    Q_OBJECT
public:
    enum class BorderStyle { None = 0, Line = 1, Bezel = 2, RoundedRect = 3 };

    explicit TextField(QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    QString placeholder() const;
    void setPlaceholder(const QString &placeholder);
    QColor textColor() const { return textColor_; }
    void setTextColor(const QColor &colour);
    Qt::Alignment textAlignment() const;
    void setTextAlignment(Qt::Alignment alignment);
    BorderStyle borderStyle() const { return border_; }
    void setBorderStyle(BorderStyle style);
    bool isSecureTextEntry() const;
    void setSecureTextEntry(bool secure);
    // A button that clears the text while editing.
    void setClearButtonShown(bool shown);

    // Asked on Return; answering false keeps editing. Editing ends on Return when unset.
    void setShouldReturn(std::function<bool()> shouldReturn) { shouldReturn_ = std::move(shouldReturn); }

    bool isEditing() const { return editing_; }
    bool becomeFirstResponder();
    // Ends editing; the keys stay with the screen around the field (KeyFocus::leave).
    void resignFirstResponder();

    // The platform's rectangles; the bounds less a small inner margin by default.
    virtual QRect textRectForBounds(const QRect &bounds) const;
    virtual QRect editingRectForBounds(const QRect &bounds) const;

    // The editor inside, for tests and keyboard handling.
    QLineEdit *lineEdit() const { return edit_; }

    QSize intrinsicContentSize() const override;
    QSize sizeHint() const override;

protected:
    // Places the text again after the rectangles have changed.
    void textRectsChanged() { placeEditor(); }
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QRect standardRect(const QRect &bounds) const;
    void placeEditor();
    void beginEditing();
    void endEditing();
    void applyPalette();

    QLineEdit *edit_;
    QColor textColor_ = Qt::black;
    BorderStyle border_ = BorderStyle::None;
    bool editing_ = false;
    std::function<bool()> shouldReturn_;
};
