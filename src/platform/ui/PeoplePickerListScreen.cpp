/*
 * Shows the people picker's list of e-mail addresses. showReading and showListing replace the
 * listing, flatten it into rows_ and reload the table, and showMessage swaps the table for the
 * centred message panel when there is nothing to list. The table asks back through
 * numberOfRowsInSection and cellForRowAtIndexPath, and a chosen row is emitted as picked with its
 * person and address indices. takeKeyboard hands the focus to the rows or, when there are none, to
 * the root view, both on appearing and on each new listing while the screen is on view.
 */
#include "platform/ui/PeoplePickerListScreen.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"

#include <QVBoxLayout>

namespace {
// Shared by every row, so a cell made for one row can be reused for any other.
const QString CellIdentifier = QStringLiteral("PeoplePickerPerson");
} // namespace

PeoplePickerListScreen::PeoplePickerListScreen(QObject *parent)
    : Screen(parent)
{
    setTitle(QStringLiteral("Contacts"));
}

void PeoplePickerListScreen::loadView()
{
    auto *root = new View;
    root->setBackgroundColor(Qt::white);
    // Holds the keyboard while there are no rows, so that Escape reaches the picker.
    root->setFocusPolicy(Qt::StrongFocus);
    table_ = new TableView(TableView::Style::Plain, root);
    table_->setDataSource(this);
    table_->setDelegate(this);
    table_->setRowHeight(52);
    // The message panel stands in for the rows while there are none.
    messagePanel_ = new View(root);
    message_ = new Label(messagePanel_);
    message_->setFont(Fonts::boldSystemFont(17));
    message_->setTextColor(QColor(128, 128, 128));
    message_->setTextAlignment(Qt::AlignCenter);
    message_->setNumberOfLines(0);
    detail_ = new Label(messagePanel_);
    detail_->setFont(Fonts::systemFont(13));
    detail_->setTextColor(QColor(128, 128, 128));
    detail_->setTextAlignment(Qt::AlignCenter);
    detail_->setNumberOfLines(4);
    auto *panel = new QVBoxLayout(messagePanel_);
    panel->setContentsMargins(20, 0, 20, 0);
    panel->setSpacing(8);
    // Stretches of 1 above and 2 below put the message a third of the way down the spare space
    // rather than in the exact centre.
    panel->addStretch(1);
    panel->addWidget(message_);
    panel->addWidget(detail_);
    panel->addStretch(2);

    auto *layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Table and panel share the space equally; showMessage hides one of them, so the other takes
    // it all.
    layout->addWidget(table_, 1);
    layout->addWidget(messagePanel_, 1);
    setView(root);
    // The screen starts in the reading state until showListing brings the answer.
    showReading();
}

void PeoplePickerListScreen::viewDidAppear(bool animated)
{
    Screen::viewDidAppear(animated);
    takeKeyboard();
}

void PeoplePickerListScreen::takeKeyboard()
{
    // The keyboard reaches the rows at once: Up and Down move, Return picks the first row.
    if (rows_.isEmpty()) {
        view()->setFocus(Qt::OtherFocusReason);
        return;
    }
    table_->setFocus(Qt::OtherFocusReason);
    // A row already chosen is kept; otherwise the first row is chosen so that Return has a row to
    // pick.
    if (!table_->indexPathForSelectedRow().isValid())
        table_->selectRowAtIndexPath(IndexPath(0, 0), false, TableView::ScrollPosition::None);
}

void PeoplePickerListScreen::showReading()
{
    // Drops the previous listing so that no rows from it remain.
    listing_ = AddressBookListing();
    rows_.clear();
    view();
    table_->reloadData();
    showMessage(ReadingText, QString());
}

void PeoplePickerListScreen::showListing(const AddressBookListing &listing)
{
    listing_ = listing;
    rows_.clear();
    // One row per address: people A with two addresses, B with none and C with one give rows
    // (0,0), (0,1), (2,0), and B gets no row.
    for (int person = 0; person < listing.people().size(); ++person) {
        for (int email = 0; email < listing.people().at(person).emails.size(); ++email)
            rows_.append({person, email});
    }
    view();
    table_->reloadData();
    // A listing that could not be read shows its reason as the detail, a readable one without rows
    // shows the empty text, and otherwise an empty message brings the table back.
    if (!listing.isAvailable())
        showMessage(FailedText, listing.reason());
    else if (rows_.isEmpty())
        showMessage(EmptyText, QString());
    else
        showMessage(QString(), QString());
    // The keyboard moves only while the screen is on view; otherwise viewDidAppear moves it later.
    if (isAppeared())
        takeKeyboard();
}

void PeoplePickerListScreen::showMessage(const QString &message, const QString &detail)
{
    // An empty message means the list itself is to be shown.
    const bool listed = message.isEmpty();
    table_->setVisible(listed);
    messagePanel_->setVisible(!listed);
    message_->setText(message);
    detail_->setText(detail);
    detail_->setVisible(!detail.isEmpty());
}

int PeoplePickerListScreen::numberOfRowsInSection(TableView *, int)
{
    return int(rows_.size());
}

TableViewCell *PeoplePickerListScreen::cellForRowAtIndexPath(TableView *tableView, const IndexPath &path)
{
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(CellIdentifier);
    if (!cell)
        cell = new TableViewCell(TableViewCell::Style::Subtitle, CellIdentifier);
    // A row outside rows_ gets a blank cell.
    if (path.row() < 0 || path.row() >= rows_.size())
        return cell;
    const Row row = rows_.at(path.row());
    const AddressBookPerson &person = listing_.people().at(row.person);
    // A person without a name shows the address as the title and leaves the detail line empty.
    cell->textLabel()->setText(person.name.isEmpty() ? person.emails.at(row.email) : person.name);
    cell->detailTextLabel()->setText(person.name.isEmpty() ? QString() : person.emails.at(row.email));
    cell->detailTextLabel()->setTextColor(QColor(110, 110, 110));
    return cell;
}

void PeoplePickerListScreen::didSelectRowAtIndexPath(TableView *, const IndexPath &path)
{
    if (path.row() < 0 || path.row() >= rows_.size())
        return;
    const Row row = rows_.at(path.row());
    emit picked(row.person, row.email);
}
