#pragma once

#include <QLineEdit>
#include <QObject>
#include <QPointer>

// A hook for automated screenshot runs: a driver sets the text of a 1 x 1 field (through the
// accessibility interface) to a notification name, and the application posts that notification.
// Nothing in the application installs it.
class QSUIAutomationCheat : public QObject
{
    Q_OBJECT

public:
    // Names the window "SNAPSHOT_WINDOW" and puts the shared field in it.
    static void installForWindow(QWidget *window);
    static QSUIAutomationCheat &sharedInstance();

    // Named "SNAPSHOT_FIELD"; null once the window holding it is gone.
    QLineEdit *field() const { return field_; }

    // An empty text posts nothing. Otherwise leaves the field, logs "Snap notification: <text>" and posts the text as a notification
    // on the default centre, from this hook, on the current thread.
    void textFieldDidChange(QLineEdit *field);

private:
    QSUIAutomationCheat();
    void makeField();

    QPointer<QLineEdit> field_;
};
