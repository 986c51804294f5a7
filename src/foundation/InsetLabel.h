#pragma once

#include "platform/ui/Label.h"

#include <QMargins>

// A label whose text keeps a margin from its edges; multi-line text wraps at its width.
class InsetLabel : public Label
{
    Q_OBJECT
public:
    explicit InsetLabel(QWidget *parent = nullptr);
    explicit InsetLabel(const QString &text, QWidget *parent = nullptr);

    QMargins edgeInsets() const { return edgeInsets_; }
    void setEdgeInsets(const QMargins &insets);

    QSize intrinsicContentSize() const override;

protected:
    void drawTextInRect(QPainter &painter, const QRect &rect) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QMargins edgeInsets_;
};
