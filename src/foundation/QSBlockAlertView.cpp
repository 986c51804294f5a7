/*
 * Builds an alert whose closures are keyed by button title, with the cancel button's closure under
 * a reserved key. A titled cancel button is added by the constructor, so it always takes index 0.
 * Showing hands a shared pointer to the presenter; a tap drops that reference, then finds and runs
 * the closure in a user-initiated scope, while dismissing without action clears every closure
 * first.
 */
#include "foundation/QSBlockAlertView.h"

#include "foundation/AlertPresenter.h"
#include "platform/UserInitiatedScope.h"

std::shared_ptr<QSBlockAlertView> QSBlockAlertView::alertWithTitle(const QString &title, const QString &message,
                                                                   const QString &cancelButtonTitle,
                                                                   Block cancelBlock)
{
    // The constructor is private; every alert is owned by a shared_ptr, which shared_from_this in
    // show and taps requires.
    return std::shared_ptr<QSBlockAlertView>(
        new QSBlockAlertView(title, message, cancelButtonTitle, std::move(cancelBlock)));
}

QSBlockAlertView::QSBlockAlertView(const QString &title, const QString &message, const QString &cancelButtonTitle,
                                   Block cancelBlock)
    : title_(title)
    , message_(message)
{
    if (!cancelButtonTitle.isEmpty()) {
        cancelButtonIndex_ = int(buttonTitles_.size());
        // The cancel button comes first, so its index is 0 whenever a cancel title is given.
        buttonTitles_.append(cancelButtonTitle);
    }
    if (cancelBlock)
        blockDictionary_.insert(CancelKey, std::move(cancelBlock));
}

int QSBlockAlertView::addButtonWithTitle(const QString &title, Block block)
{
    if (block)
        blockDictionary_.insert(title, std::move(block));
    else
        blockDictionary_.remove(title); // the title's buttons now do nothing, like the new one
    buttonTitles_.append(title);
    return int(buttonTitles_.size()) - 1;
}

void QSBlockAlertView::show()
{
    AlertPresenter::present(shared_from_this());
}

bool QSBlockAlertView::isVisible() const
{
    return AlertPresenter::isShown(*this);
}

void QSBlockAlertView::clickedButtonAtIndex(int index)
{
    const auto self = shared_from_this(); // the closure may drop the last other reference
    AlertPresenter::release(*this);
    // An out-of-range index runs nothing, though the presenter's reference is already dropped.
    if (index < 0 || index >= buttonTitles_.size())
        return;
    // The cancel index reads CancelKey, not its title, so a button titled like the cancel button
    // does not take its closure.
    const QString key = index == cancelButtonIndex_ ? CancelKey : buttonTitles_.at(index);
    const Block block = blockDictionary_.value(key);
    if (block) {
        // A button's closure runs on the user's behalf: outside opens are allowed in it.
        UserInitiatedScope scope;
        block();
    }
}

void QSBlockAlertView::dismissWithoutActionAnimated(bool animated)
{
    const auto self = shared_from_this();
    // Closures are cleared before dismissing, so a tap reported afterwards finds none.
    blockDictionary_.clear();
    AlertPresenter::dismiss(*this, 0, animated);
}
