#pragma once

#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"

#include <QPointer>

// Two views stacked (top over bottom) while there is height for both, side by side (top on the
// left) when the container is shorter than that. The container asks its parent for at least the
// top view's height (priority 750) and, weakly, for room for both (priority expansionPriority),
// asking again whenever either view's size changes.
class QSSqueezeSideways : public View
{
    Q_OBJECT
public:
    explicit QSSqueezeSideways(QWidget *parent = nullptr);

    QWidget *topView() const { return topView_; }
    void setTopView(QWidget *view);
    QWidget *bottomView() const { return bottomView_; }
    void setBottomView(QWidget *view);
    double margin() const { return margin_; }
    void setMargin(double margin);
    // On a phone in portrait never squeeze.
    bool alwaysSqueezeForIphonePortrait() const { return portraitStacks_; }
    void setAlwaysSqueezeForIphonePortrait(bool value);
    double expansionPriority() const { return expansionPriority_; }
    void setExpansionPriority(double priority) { expansionPriority_ = priority; }
    // The height constraints put on the parent.
    LayoutConstraintList heightConstraints() const { return heightConstraints_; }
    // Side by side.
    bool squeezedMode() const { return squeezed_; }

    // The top view's intrinsic height.
    double minHeight() const;
    // Top + margin + bottom intrinsic heights.
    double idealHeight() const;

    // Stacked: the wider view's width and the ideal height; side by side: both widths and margin,
    // the taller view's height.
    QSize intrinsicContentSize() const override;
    // The compressed fitting size: width 0 and the top view's current height.
    QSize compressedFittingSize() const;

    // Whether a container of this height puts its views side by side.
    bool shouldSqueeze(double height) const;
    // What a change of height does: picks the mode and, when it changes, rebuilds the constraints.
    void heightChanged(double height);
    // Rebuilds the inner constraints for the mode.
    void updateConstraints();

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void addViewsIfNeeded();
    void addHeightConstraints();
    void heightsChanged();

    QPointer<QWidget> topView_;
    QPointer<QWidget> bottomView_;
    double margin_ = 0;
    bool portraitStacks_ = false;
    double expansionPriority_ = 10;
    LayoutConstraintList heightConstraints_;
    // The heights the parent was last asked for.
    double heightConstraintsMin_ = 0;
    double heightConstraintsIdeal_ = 0;
    LayoutConstraintList ownConstraints_;
    bool squeezed_ = false;
};
