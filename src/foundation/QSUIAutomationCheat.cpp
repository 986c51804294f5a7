/*
 * Keeps one 1 x 1 text field for the shared hook and, when installed, moves it into a window. Each
 * non-empty text put into the field is logged and posted as a notification of that name.
 */
#include "foundation/QSUIAutomationCheat.h"

#include "platform/NotificationCenter.h"
#include "platform/QsFormat.h"

#include <QDebug>
#include <QLineEdit>
#include <QWidget>

QSUIAutomationCheat::QSUIAutomationCheat()
{
    makeField();
}

void QSUIAutomationCheat::makeField()
{
    field_ = new QLineEdit;
    field_->setAccessibleName(QStringLiteral("SNAPSHOT_FIELD"));
    field_->setGeometry(0, 0, 1, 1);
    QLineEdit *field = field_;
    // The field pointer is captured so that the handler reads the field that changed.
    connect(field, &QLineEdit::textChanged, this, [this, field] { textFieldDidChange(field); });
}

QSUIAutomationCheat &QSUIAutomationCheat::sharedInstance()
{
    static QSUIAutomationCheat *instance = new QSUIAutomationCheat; // lives as long as the process
    return *instance;
}

void QSUIAutomationCheat::installForWindow(QWidget *window)
{
    if (!window)
        return;
    window->setAccessibleName(QStringLiteral("SNAPSHOT_WINDOW"));
    QSUIAutomationCheat &self = sharedInstance();
    if (!self.field_) // went with an earlier window
        self.makeField();
    QLineEdit *field = self.field_;
    // Reparenting hands the field's lifetime to the window, which is how field_ can later become
    // null.
    field->setParent(window);
    field->setGeometry(0, 0, 1, 1);
    field->show();
}

void QSUIAutomationCheat::textFieldDidChange(QLineEdit *field)
{
    // Clearing the field before the next name fires textChanged with empty text, which posts
    // nothing.
    if (!field || field->text().isEmpty())
        return;
    field->clearFocus();
    const QString name = field->text();
    qInfo().noquote() << qsFormat("Snap notification: %@", name);
    NotificationCenter::defaultCenter().post(name, this);
}
