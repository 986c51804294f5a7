#pragma once

#include "foundation/QS_NeedsParentViewController.h"
#include "platform/ui/View.h"

#include <QPointer>

// A view that names the screen responsible for it: the one set, else its parents' answer.
class UIViewWithParentViewController : public View, public QS_NeedsParentViewController
{
    Q_OBJECT
public:
    explicit UIViewWithParentViewController(QWidget *parent = nullptr);
    ~UIViewWithParentViewController() override;

    Screen *useThisParentViewController() const;
    void setUseThisParentViewController(Screen *screen);

    // The screen set here; else, going up the parents, the first that names one or is a screen's view.
    Screen *parentViewController() const override;

private:
    QPointer<Screen> screen_;
};
