#pragma once

#include "platform/ui/Overlay.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <functional>

class QPushButton;

// An action sheet over the key window. On a phone it rises from the bottom edge; on a tablet it
// stands next to the rectangle it was shown from. At both sizes its cancel button stands apart at
// the bottom. A tap outside it and Escape count as the cancel button (when there is one); Tab
// moves through its buttons. Never blocks: taps are reported through the click handler, after the
// sheet has begun to leave.
class ActionSheetView : public Overlay
{
    Q_OBJECT
public:
    // The cancel and destructive indexes are indexes in buttonTitles, -1 for none.
    ActionSheetView(const QString &title, const QStringList &buttonTitles, int cancelIndex, int destructiveIndex,
                    QWidget *window);

    QString title() const { return title_; }
    QStringList buttonTitles() const { return titles_; }
    int cancelButtonIndex() const { return cancelIndex_; }
    int destructiveButtonIndex() const { return destructiveIndex_; }

    void setClickHandler(std::function<void(int index)> handler) { handler_ = std::move(handler); }

    // Shows the sheet from a rectangle of a view (a null rectangle: the whole view; a null view:
    // the window). False when there is no window.
    bool showSheet(QWidget *anchorView, const QRect &anchorRect, bool animated = true);
    void dismiss(bool animated);
    bool isOnScreen() const { return onScreen_; }
    // Whether it shows as a popover next to its anchor (tablets) rather than from the bottom.
    bool isPopover() const { return popover_; }

    QPushButton *button(int index) const;
    QWidget *panel() const { return panel_; }

    static QList<ActionSheetView *> visibleSheets();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void tappedOutside() override;
    void hostResized() override;

private:
    void build();
    void tap(int index);
    void placePanel();

    QString title_;
    QStringList titles_;
    int cancelIndex_;
    int destructiveIndex_;
    std::function<void(int)> handler_;
    QWidget *panel_ = nullptr;
    QList<QPushButton *> buttons_;
    QPointer<QWidget> anchorView_;
    QRect anchorRect_;
    bool popover_ = false;
    bool built_ = false;
    bool onScreen_ = false;
};
