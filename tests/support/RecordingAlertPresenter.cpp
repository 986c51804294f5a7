/*
 * Stands in for the alert presenter by installing itself as the current one and recording each
 * show and dismissal. Two lists of weak pointers stand for the screen: the last live entry is what
 * is visible, and takeOff removes an entry together with any entries that have expired. Tapping a
 * button takes the alert or sheet off the list before it is clicked, so the list matches what the
 * screen would show while the click handler runs.
 */
#include "support/RecordingAlertPresenter.h"

#include "foundation/QSBlockActionSheet.h"
#include "foundation/QSBlockAlertView.h"

namespace {

// Walks from the newest entry back, skipping entries whose object has died, so an alert released
// elsewhere stops counting as visible.
template <typename T>
std::shared_ptr<T> lastLive(const QList<std::weak_ptr<T>> &list)
{
    for (auto it = list.crbegin(); it != list.crend(); ++it) {
        if (auto live = it->lock())
            return live;
    }
    return nullptr;
}

// Also removes expired entries, so the lists do not grow with dead pointers.
template <typename T>
void takeOff(QList<std::weak_ptr<T>> &list, const T *modal)
{
    list.removeIf([modal](const std::weak_ptr<T> &w) {
        const auto live = w.lock();
        return !live || live.get() == modal;
    });
}

} // namespace

RecordingAlertPresenter::RecordingAlertPresenter()
{
    AlertPresenter::setCurrent(this);
}

RecordingAlertPresenter::~RecordingAlertPresenter()
{
    // Clears the current presenter only when it is still this one, so a presenter installed after
    // this one stays installed.
    if (AlertPresenter::current() == this)
        AlertPresenter::setCurrent(nullptr);
}

void RecordingAlertPresenter::showAlert(const std::shared_ptr<QSBlockAlertView> &alert)
{
    alertShows.append({alert, alert->title(), alert->message(), alert->buttonTitles(), alert->cancelButtonIndex()});
    // Taking the alert off before appending it means that showing it again moves it to the top
    // instead of listing it twice.
    takeOff(onScreenAlerts_, alert.get());
    onScreenAlerts_.append(alert);
}

void RecordingAlertPresenter::showSheet(const std::shared_ptr<QSBlockActionSheet> &sheet, const Anchor &anchor)
{
    sheetShows.append({sheet, sheet->title(), sheet->buttonTitles(), sheet->cancelButtonIndex(),
                       sheet->destructiveButtonIndex(), anchor});
    takeOff(onScreenSheets_, sheet.get());
    onScreenSheets_.append(sheet);
}

void RecordingAlertPresenter::dismissAlert(QSBlockAlertView &alert, int buttonIndex, bool animated)
{
    // Only a raw pointer is kept, for comparison; it may dangle once the alert is gone.
    dismissals.append({&alert, buttonIndex, animated});
    takeOff(onScreenAlerts_, &alert);
}

std::shared_ptr<QSBlockAlertView> RecordingAlertPresenter::visibleAlert() const
{
    return lastLive(onScreenAlerts_);
}

std::shared_ptr<QSBlockActionSheet> RecordingAlertPresenter::visibleSheet() const
{
    return lastLive(onScreenSheets_);
}

bool RecordingAlertPresenter::tapAlertButton(int index)
{
    const auto alert = visibleAlert();
    if (!alert || index < 0 || index >= alert->numberOfButtons())
        return false;
    // Taken off before the click, so that an alert shown by the click handler becomes the visible
    // one and is not removed here afterwards.
    takeOff(onScreenAlerts_, alert.get());
    alert->clickedButtonAtIndex(index);
    return true;
}

bool RecordingAlertPresenter::tapAlertButton(const QString &title)
{
    const auto alert = visibleAlert();
    // A missing title gives indexOf -1, which the index overload turns down.
    return alert && tapAlertButton(int(alert->buttonTitles().indexOf(title)));
}

bool RecordingAlertPresenter::tapSheetButton(int index)
{
    const auto sheet = visibleSheet();
    if (!sheet || index < 0 || index >= sheet->numberOfButtons())
        return false;
    takeOff(onScreenSheets_, sheet.get());
    sheet->clickedButtonAtIndex(index);
    return true;
}

bool RecordingAlertPresenter::tapSheetButton(const QString &title)
{
    const auto sheet = visibleSheet();
    return sheet && tapSheetButton(int(sheet->buttonTitles().indexOf(title)));
}
