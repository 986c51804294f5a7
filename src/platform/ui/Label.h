#pragma once

#include "platform/ui/View.h"

#include <QFont>

class QPainter;

// A text label: one or more lines, a text colour, alignment, truncation, and a font that can
// shrink (down to a minimum scale or size) until a one-line text fits the width, or a wrapped
// text fits the bounds within its line limit. Subclasses move
// the text by overriding textRectForBounds() and drawTextInRect().
class Label : public View
{
    Q_OBJECT
public:
    // The platform's line break modes, by number.
    enum class LineBreakMode { WordWrap = 0, CharWrap = 1, Clip = 2, TruncateHead = 3, TruncateTail = 4, TruncateMiddle = 5 };

    explicit Label(QWidget *parent = nullptr);
    explicit Label(const QString &text, QWidget *parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString &text);

    // The label's font is the widget's font(): a 17-point system font at first.
    // The font drawn with after shrinking to fit.
    QFont displayedFont() const;

    QColor textColor() const { return textColor_; }
    void setTextColor(const QColor &colour);
    QColor highlightedTextColor() const { return highlightedColor_; }
    void setHighlightedTextColor(const QColor &colour);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    bool isEnabledLook() const { return enabledLook_; }
    // Disabled labels draw their text grey.
    void setEnabledLook(bool enabled);

    Qt::Alignment textAlignment() const { return alignment_; }
    // Horizontal alignment; the text is always centred vertically in its rectangle.
    void setTextAlignment(Qt::Alignment alignment);

    // 0 means as many lines as needed; 1 at first.
    int numberOfLines() const { return lines_; }
    void setNumberOfLines(int lines);
    LineBreakMode lineBreakMode() const { return breakMode_; }
    void setLineBreakMode(LineBreakMode mode);

    bool adjustsFontSizeToFitWidth() const { return adjusts_; }
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    double minimumScaleFactor() const { return minimumScale_; }
    void setMinimumScaleFactor(double factor);
    // The older lower bound in points, used when the scale factor is 0.
    double minimumFontSize() const { return minimumFontSize_; }
    void setMinimumFontSize(double points);

    // The width multi-line text wraps at for the intrinsic size; 0 uses the current width.
    double preferredMaxLayoutWidth() const { return preferredMaxWidth_; }
    void setPreferredMaxLayoutWidth(double width);

    QColor shadowColor() const { return shadowColor_; }
    QPointF shadowOffset() const { return shadowOffset_; }
    void setShadow(const QColor &colour, const QPointF &offset);

    QSize intrinsicContentSize() const override;
    // Size the text takes with lines lines (0: any) inside bounds.
    virtual QRect textRectForBounds(const QRect &bounds, int lines) const;

    // The text's size with a font, wrapped to width (0: one line) with the label's settings.
    QSizeF measure(const QFont &font, double width) const;

signals:
    void textChanged(const QString &text);

protected:
    // Draws the text in rect, which is the bounds unless a subclass says otherwise.
    virtual void drawTextInRect(QPainter &painter, const QRect &rect);
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString elided(const QString &text, const QFontMetricsF &metrics, double width) const;
    QFont fittedFont(const QSizeF &box) const;
    int textFlags() const;

    QString text_;
    QColor textColor_ = Qt::black;
    QColor highlightedColor_;
    bool highlighted_ = false;
    bool enabledLook_ = true;
    Qt::Alignment alignment_ = Qt::AlignLeft;
    int lines_ = 1;
    LineBreakMode breakMode_ = LineBreakMode::TruncateTail;
    bool adjusts_ = false;
    double minimumScale_ = 0;
    double minimumFontSize_ = 0;
    double preferredMaxWidth_ = 0;
    QColor shadowColor_;
    QPointF shadowOffset_;
};
