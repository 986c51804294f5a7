#pragma once

#include "foundation/QSInsetTextField.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "screens/shell/QSCanPresentModally.h"

#include <QPointer>
#include <memory>

class Remote;

// Shows, edits, creates and deletes a saved remote: a helper computer entered by name and address.
// Callers set remote() (none: a new one is made on the first save) and startEditing() before
// presenting it modally in a stack of its own. One per process. Main thread only.
class SavedViewController : public Screen, public QSCanPresentModally
{
    Q_OBJECT
public:
    static inline const QString DefaultPortSuffix = QStringLiteral(":54340");

    static SavedViewController &sharedInstance();
    static void resetForTesting();

    bool startEditing() const { return startEditing_; }
    void setStartEditing(bool start);
    std::shared_ptr<Remote> remote() const { return remote_; }
    void setRemote(const std::shared_ptr<Remote> &remote);

    // The address as stored: the helper's port is added when the text names none.
    static QString addressWithPort(const QString &address);

    void save();
    void cancel();
    void close();
    void help();
    void deleteRemote();
    void reallyDeleteRemote();
    void validateChanges();
    void updateDetails();
    void setEditing(bool editing, bool animated) override;
    void qsWillPresentModallyWithNavController(QSNavigationController *) override {}

    QSInsetTextField *nameField() const { return nameField_; }
    QSInsetTextField *ipField() const { return ipField_; }
    Button *helpButton() const { return helpButton_; }
    Button *deleteButton() const { return deleteButton_; }

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;

private:
    SavedViewController() = default;
    bool textFieldShouldReturn(QSInsetTextField *field);

    bool startEditing_ = false;
    // The help page was pushed over the editor: its next appearance is the way back from it.
    bool returningFromHelp_ = false;
    std::shared_ptr<Remote> remote_;
    QPointer<Button> helpButton_;
    QPointer<Button> deleteButton_;
    QPointer<QSInsetTextField> nameField_;
    QPointer<QSInsetTextField> ipField_;
};
