#pragma once

#include "platform/ui/TextField.h"

#include <QMargins>

// A text field whose text keeps a margin from its edges.
class QSInsetTextField : public TextField
{
    Q_OBJECT
public:
    explicit QSInsetTextField(QWidget *parent = nullptr);

    QMargins edgeInsets() const { return edgeInsets_; }
    void setEdgeInsets(const QMargins &insets);

    QRect textRectForBounds(const QRect &bounds) const override;
    QRect editingRectForBounds(const QRect &bounds) const override;

private:
    QMargins edgeInsets_;
};
