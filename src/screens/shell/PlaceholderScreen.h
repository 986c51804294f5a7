#pragma once

#include "screens/shell/QSRotatingVC.h"

// A plain screen with a title and one line of text, standing where a screen of a later part of
// the application will be.
class PlaceholderScreen final : public QSRotatingVC
{
    Q_OBJECT
public:
    PlaceholderScreen(const QString &title, const QString &text, QObject *parent = nullptr);
    QString text() const { return text_; }

protected:
    void loadView() override;

private:
    QString text_;
};
