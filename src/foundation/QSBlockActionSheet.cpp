/*
 * Builds an action sheet whose buttons are indexed in the order added, each optionally tied to a
 * closure stored under its index as text. Showing first appends the cancel and destructive
 * buttons, then hands a shared pointer to the presenter, which keeps the sheet alive while it is
 * on screen. A tap drops the presenter's reference, records the index and runs that button's
 * closure in a user-initiated scope.
 */
#include "foundation/QSBlockActionSheet.h"

#include "foundation/AlertPresenter.h"
#include "platform/UserInitiatedScope.h"

std::shared_ptr<QSBlockActionSheet> QSBlockActionSheet::sheetWithTitle(const QString &title,
                                                                       const QString &cancelButtonTitle,
                                                                       const QString &destructiveButtonTitle)
{
    // The constructor is private, so make_shared cannot reach it; every sheet is owned by a
    // shared_ptr, which shared_from_this in show and in taps requires.
    return std::shared_ptr<QSBlockActionSheet>(
        new QSBlockActionSheet(title, cancelButtonTitle, destructiveButtonTitle));
}

QSBlockActionSheet::QSBlockActionSheet(const QString &title, const QString &cancelButtonTitle,
                                       const QString &destructiveButtonTitle)
    : title_(title)
    , cancelString_(cancelButtonTitle)
    , destructString_(destructiveButtonTitle)
{
}

int QSBlockActionSheet::addButtonWithTitle(const QString &title, Block block)
{
    const int index = int(buttonTitles_.size());
    buttonTitles_.append(title);
    // A button with no closure still takes an index; a tap on it only records the index.
    if (block)
        blockDictionary_.insert(QString::number(index), std::move(block));
    return index;
}

void QSBlockActionSheet::addCancelDestruct()
{
    // The flag keeps a second show from appending the buttons again.
    if (cancelDestructAdded_)
        return;
    cancelDestructAdded_ = true;
    if (!cancelString_.isEmpty()) {
        // These indexes follow the closure buttons: with two closure buttons, cancel is 2 and
        // destructive 3; with no cancel title, destructive is 2.
        cancelButtonIndex_ = int(buttonTitles_.size());
        buttonTitles_.append(cancelString_);
    }
    if (!destructString_.isEmpty()) {
        destructiveButtonIndex_ = int(buttonTitles_.size());
        buttonTitles_.append(destructString_);
    }
}

void QSBlockActionSheet::showInView(QWidget *view)
{
    // An empty rectangle as the anchor, always animated.
    show(QRect(), view, true);
}

void QSBlockActionSheet::showFromRect(const QRect &rect, QWidget *view, bool animated)
{
    show(rect, view, animated);
}

void QSBlockActionSheet::show(const QRect &rect, QWidget *view, bool animated)
{
    addCancelDestruct();
    AlertPresenter::present(shared_from_this(), AlertPresenter::Anchor{view, rect, animated});
}

bool QSBlockActionSheet::isVisible() const
{
    return AlertPresenter::isShown(*this);
}

void QSBlockActionSheet::clickedButtonAtIndex(int index)
{
    const auto self = shared_from_this(); // the closure may drop the last other reference
    // The presenter's reference is dropped before the closure runs; self keeps this object alive
    // until the method returns.
    AlertPresenter::release(*this);
    buttonIndex_ = index;
    // Cancel and destructive indexes never get a closure here, so a tap on them only records the
    // index.
    const Block block = blockDictionary_.value(QString::number(index));
    if (block) {
        // A button's closure runs on the user's behalf: outside opens are allowed in it.
        UserInitiatedScope scope;
        block();
    }
}
