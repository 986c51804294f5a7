#pragma once

#include "platform/ui/Overlay.h"

#include <QList>
#include <QStringList>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// An alert over the key window: a title, a message, optional text fields and buttons. It dims
// the window and takes the mouse and keys while up, but never blocks: show() returns at once and
// a tap is reported through the click handler, after the alert has begun to leave the screen.
// Two buttons sit side by side (cancel on the left), more are stacked (cancel last). Escape taps
// the cancel button; Return taps the first other button.
class AlertView : public Overlay
{
    Q_OBJECT
public:
    enum class Style { Default, SecureTextInput, PlainTextInput, LoginAndPasswordInput };

    // cancelIndex is the index in buttonTitles of the cancel button, -1 for none.
    AlertView(const QString &title, const QString &message, const QStringList &buttonTitles, int cancelIndex,
              QWidget *window);

    QString title() const { return title_; }
    QString message() const { return message_; }
    QStringList buttonTitles() const { return titles_; }
    int cancelButtonIndex() const { return cancelIndex_; }

    Style style() const { return style_; }
    // Set before show().
    void setStyle(Style style);
    // The text fields of the input styles (0 login or text, 1 password); null otherwise.
    QLineEdit *textFieldAtIndex(int index) const;

    void setClickHandler(std::function<void(int index)> handler) { handler_ = std::move(handler); }

    // Puts the alert on screen over its window; false when there is no window to show it in.
    bool showAlert(bool animated = true);
    // Takes the alert away without reporting a tap; it deletes itself once gone.
    void dismiss(bool animated);
    bool isOnScreen() const { return onScreen_; }

    QPushButton *button(int index) const;
    QWidget *panel() const { return panel_; }

    // The alerts on screen, oldest first.
    static QList<AlertView *> visibleAlerts();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void hostResized() override;

private:
    void build();
    void tap(int index);
    void placePanel();

    QString title_;
    QString message_;
    QStringList titles_;
    int cancelIndex_;
    Style style_ = Style::Default;
    std::function<void(int)> handler_;
    QWidget *panel_ = nullptr;
    QList<QPushButton *> buttons_;
    QList<QLineEdit *> fields_;
    bool built_ = false;
    bool onScreen_ = false;
};
