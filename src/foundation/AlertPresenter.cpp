/*
 * Keeps shown alerts and sheets alive and passes them to the single installed presenter. present
 * adds the object to a module-level list of shared pointers and then asks the presenter to show
 * it. release and dismiss take it off the list, and isShown asks whether it is still listed.
 * Entries are matched by address, so the same object is never kept twice.
 */
#include "foundation/AlertPresenter.h"

#include "foundation/QSBlockActionSheet.h"
#include "foundation/QSBlockAlertView.h"

#include <algorithm>
#include <vector>

QS_DEFINE_LOGGING(AlertPresenter, 7)

namespace {

// A plain pointer: whoever calls setCurrent decides how long the presenter lives.
AlertPresenter *installed = nullptr;

// The alerts and sheets on screen, in the order shown.
std::vector<std::shared_ptr<void>> &shown()
{
    static std::vector<std::shared_ptr<void>> list;
    return list;
}

bool isKept(const void *modal)
{
    return std::any_of(shown().begin(), shown().end(), [modal](const auto &p) { return p.get() == modal; });
}

void keep(const std::shared_ptr<void> &modal)
{
    if (!isKept(modal.get()))
        shown().push_back(modal);
}

void drop(const void *modal)
{
    // Moved out first: destroying the last reference may run closures that show other alerts.
    std::shared_ptr<void> last;
    auto it = std::find_if(shown().begin(), shown().end(), [modal](const auto &p) { return p.get() == modal; });
    if (it == shown().end())
        return;
    last = std::move(*it);
    shown().erase(it);
}

} // namespace

AlertPresenter *AlertPresenter::current()
{
    return installed;
}

void AlertPresenter::setCurrent(AlertPresenter *presenter)
{
    installed = presenter;
}

void AlertPresenter::present(const std::shared_ptr<QSBlockAlertView> &alert)
{
    // Without a presenter the alert is not kept either, so only the caller's reference holds it.
    if (!installed) {
        QSLogError("no presenter to show the alert %@", alert->title());
        return;
    }
    keep(alert);
    installed->showAlert(alert);
}

void AlertPresenter::present(const std::shared_ptr<QSBlockActionSheet> &sheet, const Anchor &anchor)
{
    if (!installed) {
        QSLogError("no presenter to show the sheet %@", sheet->title());
        return;
    }
    keep(sheet);
    installed->showSheet(sheet, anchor);
}

void AlertPresenter::dismiss(QSBlockAlertView &alert, int buttonIndex, bool animated)
{
    // An alert that is not listed (never shown or already released) is left alone, so a second
    // dismiss does nothing.
    if (!isKept(&alert))
        return;
    if (installed)
        installed->dismissAlert(alert, buttonIndex, animated);
    drop(&alert);
}

void AlertPresenter::release(const QSBlockAlertView &alert)
{
    drop(&alert);
}

void AlertPresenter::release(const QSBlockActionSheet &sheet)
{
    drop(&sheet);
}

bool AlertPresenter::isShown(const QSBlockAlertView &alert)
{
    return isKept(&alert);
}

bool AlertPresenter::isShown(const QSBlockActionSheet &sheet)
{
    return isKept(&sheet);
}
