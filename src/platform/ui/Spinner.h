#pragma once

#include "platform/ui/View.h"

#include "platform/Scheduler.h"

// The activity indicator: twelve spokes turning while animating; hidden when stopped (unless told
// otherwise). Turns through the Scheduler only while animating and shown; with animations
// turned off it draws still.
class Spinner : public View
{
    Q_OBJECT
public:
    // The platform's styles: a large white one (37 points), a white and a grey one (20 points).
    enum class Style { WhiteLarge = 0, White = 1, Gray = 2 };

    explicit Spinner(Style style = Style::White, QWidget *parent = nullptr);
    ~Spinner() override;

    Style style() const { return style_; }
    void setStyle(Style style);
    // The spokes' colour; the style's at first.
    QColor color() const { return colour_; }
    void setColor(const QColor &colour);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);
    // The spoke drawn brightest (0-11).
    int step() const { return step_; }

    QSize intrinsicContentSize() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void showInParent();
    void updateTicking();

    Style style_;
    QColor colour_;
    bool animating_ = false;
    bool hidesWhenStopped_ = true;
    int step_ = 0;
    Scheduler::TaskId tick_ = 0;
};
