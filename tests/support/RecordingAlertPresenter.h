#pragma once

#include "foundation/AlertPresenter.h"

#include <QList>
#include <QStringList>
#include <memory>

// Records the alerts and sheets put on screen and lets a test tap their buttons. Installs itself
// as the current presenter for its lifetime. It holds what it shows only weakly, as a screen
// would: keeping them alive is the shown registry's work.
class RecordingAlertPresenter final : public AlertPresenter
{
public:
    struct AlertShow
    {
        std::weak_ptr<QSBlockAlertView> alert;
        QString title;
        QString message;
        QStringList buttonTitles; // at the time it was shown
        int cancelButtonIndex = -1;
    };
    struct SheetShow
    {
        std::weak_ptr<QSBlockActionSheet> sheet;
        QString title;
        QStringList buttonTitles;
        int cancelButtonIndex = -1;
        int destructiveButtonIndex = -1;
        Anchor anchor;
    };
    struct Dismissal
    {
        const QSBlockAlertView *alert = nullptr;
        int buttonIndex = -1;
        bool animated = false;
    };

    RecordingAlertPresenter();
    ~RecordingAlertPresenter() override;

    void showAlert(const std::shared_ptr<QSBlockAlertView> &alert) override;
    void showSheet(const std::shared_ptr<QSBlockActionSheet> &sheet, const Anchor &anchor) override;
    void dismissAlert(QSBlockAlertView &alert, int buttonIndex, bool animated) override;

    QList<AlertShow> alertShows;
    QList<SheetShow> sheetShows;
    QList<Dismissal> dismissals;

    // The alert or sheet last put on screen and not yet tapped or dismissed; null when none.
    std::shared_ptr<QSBlockAlertView> visibleAlert() const;
    std::shared_ptr<QSBlockActionSheet> visibleSheet() const;

    // Taps a button of the visible alert or sheet, which then leaves the screen. False when
    // nothing is on screen or it has no such button. By title: the first button with it.
    bool tapAlertButton(int index);
    bool tapAlertButton(const QString &title);
    bool tapSheetButton(int index);
    bool tapSheetButton(const QString &title);

private:
    QList<std::weak_ptr<QSBlockAlertView>> onScreenAlerts_;
    QList<std::weak_ptr<QSBlockActionSheet>> onScreenSheets_;
};
