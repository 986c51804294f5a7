#pragma once

#include "platform/ui/Label.h"

// A label of any number of lines that tells its layout how high its wrapped text is at a given
// width, so that a long explanation in a box layout is never cut off. Main thread only.
class WrappingLabel : public Label
{
    Q_OBJECT
public:
    explicit WrappingLabel(QWidget *parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSizeHint() const override;
};
