#pragma once

#include "platform/ui/View.h"

#include "platform/Scheduler.h"

#include <QPointer>
#include <functional>

class Label;
class ProgressPie;
class QPushButton;
class Spinner;

// The progress HUD: a dark rounded panel over the middle of a view, with a spinner, a progress
// pie, a custom view or nothing, a label, a details label and an optional cancel button. It covers
// the view it is added to (following its size) and passes nothing under it while shown. Delayed
// hiding goes through the Scheduler.
class ProgressHUD : public View
{
    Q_OBJECT
public:
    enum class Mode { Indeterminate, Determinate, CustomView, Text };

    explicit ProgressHUD(QWidget *view);
    ~ProgressHUD() override;

    // A new HUD added to the view and shown.
    static ProgressHUD *showHUDAddedTo(QWidget *view, bool animated);
    // Hides the top HUD of the view; false when it has none.
    static bool hideHUDForView(QWidget *view, bool animated);
    // The most recently added HUD of the view still there; null when none.
    static ProgressHUD *HUDForView(QWidget *view);

    Mode mode() const { return mode_; }
    void setMode(Mode mode);
    QString labelText() const;
    void setLabelText(const QString &text);
    QString detailsLabelText() const;
    void setDetailsLabelText(const QString &text);
    // Shown in CustomView mode; the HUD takes it over.
    QWidget *customView() const { return customView_; }
    void setCustomView(QWidget *view);
    // 0 to 1, for the Determinate mode.
    double progress() const { return progress_; }
    void setProgress(double progress);
    // The panel's distance from the middle of the view.
    double xOffset() const { return xOffset_; }
    void setXOffset(double offset);
    double yOffset() const { return yOffset_; }
    void setYOffset(double offset);
    // Dims the view underneath.
    void setDimBackground(bool dim);
    // Deletes the HUD once hidden.
    bool removeFromSuperViewOnHide() const { return removeOnHide_; }
    void setRemoveFromSuperViewOnHide(bool remove) { removeOnHide_ = remove; }
    // Runs once the HUD has been hidden.
    void setCompletionBlock(std::function<void()> block) { completion_ = std::move(block); }
    // A cancel button under the texts; a tap runs the closure (as the user's doing) and hides the HUD.
    void setCancelBlock(const QString &title, std::function<void()> block);
    QPushButton *cancelButton() const { return cancelButton_; }

    void showHUD(bool animated);
    void hideHUD(bool animated);
    // Hides after delay seconds (Scheduler time); a later show or hide replaces it.
    void hideHUD(bool animated, double delaySeconds);
    bool isShowing() const { return showing_; }

    QWidget *panel() const { return panel_; }
    Label *label() const { return label_; }
    Label *detailsLabel() const { return details_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();
    void done();

    QPointer<QWidget> host_;
    Mode mode_ = Mode::Indeterminate;
    QWidget *panel_;
    Spinner *spinner_;
    ProgressPie *pie_;
    QPointer<QWidget> customView_;
    Label *label_;
    Label *details_;
    QPushButton *cancelButton_ = nullptr;
    std::function<void()> cancelBlock_;
    std::function<void()> completion_;
    double progress_ = 0;
    double xOffset_ = 0;
    double yOffset_ = 0;
    bool removeOnHide_ = false;
    bool showing_ = false;
    Scheduler::TaskId hideTask_ = 0;
    quint64 fade_ = 0;
};
