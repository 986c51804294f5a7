#pragma once

#include <QLabel>

// A one-line label that ends a text too long for it with an ellipsis instead of cutting it off at
// both ends; text() stays the whole text. Main thread only.
class ElidedLabel final : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
