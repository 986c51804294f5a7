#pragma once

#include "platform/AddressBookListing.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/View.h"

#include <QPointer>


// The people picker's list: one row per e-mail address, reading the person's name (else the
// address) with the address under it. Before the address book answers it says it is reading; an
// address book without such people, or one that could not be read, is said so in the middle of
// the screen. A click or Return on a row picks it. Main thread only.
class PeoplePickerListScreen final : public Screen, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    static inline const QString ReadingText = QStringLiteral("Reading your address book\u2026");
    static inline const QString EmptyText = QStringLiteral("No contacts with an email address");
    static inline const QString FailedText = QStringLiteral("Your address book could not be read");

    explicit PeoplePickerListScreen(QObject *parent = nullptr);

    void showReading();
    void showListing(const AddressBookListing &listing);

    TableView *tableView() const { return table_; }
    Label *detailLabel() const { return detail_; }

    int numberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *cellForRowAtIndexPath(TableView *tableView, const IndexPath &path) override;
    void didSelectRowAtIndexPath(TableView *tableView, const IndexPath &path) override;

signals:
    // The row of the person's address was picked.
    void picked(int person, int email);

protected:
    void loadView() override;
    void viewDidAppear(bool animated) override;

private:
    struct Row
    {
        int person;
        int email;
    };
    void showMessage(const QString &message, const QString &detail);
    void takeKeyboard();

    AddressBookListing listing_;
    QList<Row> rows_;
    QPointer<TableView> table_;
    QPointer<View> messagePanel_;
    QPointer<Label> message_;
    QPointer<Label> detail_;
};
