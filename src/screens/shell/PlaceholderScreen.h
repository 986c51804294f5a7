#pragma once

#include "screens/shell/QSRotatingVC.h"

// A plain screen with a title and one line of text on the application's background (the blue
// one for a drawer's screen), standing where a screen of a later part of the application will be.
class PlaceholderScreen final : public QSRotatingVC
{
    Q_OBJECT
public:
    enum class Look { Plain, Blue };

    PlaceholderScreen(const QString &title, const QString &text, QObject *parent = nullptr, Look look = Look::Plain);
    QString text() const { return text_; }
    Look look() const { return look_; }

protected:
    void loadView() override;

private:
    QString text_;
    Look look_;
};
