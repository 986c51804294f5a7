#pragma once

#include <QWidget>

// The HUD's determinate indicator: a white ring filled clockwise from the top to the progress.
class ProgressPie : public QWidget
{
    Q_OBJECT
public:
    explicit ProgressPie(QWidget *parent = nullptr);

    double progress() const { return progress_; }
    void setProgress(double progress);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double progress_ = 0;
};
