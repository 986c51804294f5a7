#pragma once

#include "screens/FastTableViewCell.h"

// A news row drawn in one pass: a background picture, the main text (bold until marked read) in
// white, and the sub text in light grey below it, cut at the tail. Main thread only.
class FastFeedCell final : public FastTableViewCell
{
    Q_OBJECT
public:
    // The main text wraps within this width and height; the sub text keeps to the width.
    static constexpr qreal TextWidth = 288;
    static constexpr qreal MainTextMaxHeight = 200;

    explicit FastFeedCell(const QString &reuseIdentifier, QWidget *parent = nullptr);

    QString mainText() const { return mainText_; }
    QString subText() const { return subText_; }
    bool markedRead() const { return markedRead_; }
    void setMainLabel(const QString &text);
    void setSubLabel(const QString &text);
    void setMarkedRead(bool read);

    // Both texts empty and not read; the platform's own reuse preparation is not run.
    void prepareForReuse() override;
    void drawContentView(QPainter &painter, const QRectF &rect) override;

    // The fonts every such cell shares: bold 18 (unread), regular 18 (read), 13 (sub text).
    static const QFont &boldMainFont();
    static const QFont &mainFont();
    static const QFont &subFont();
    // Where the main text is drawn for the given text and read state.
    static QRectF mainTextRect(const QString &text, bool read);

private:
    QString mainText_;
    QString subText_;
    bool markedRead_ = false;
};
