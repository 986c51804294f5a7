#pragma once

#include <QEvent>
#include <QPixmap>
#include <QWidget>

// A bar of the control overlay that draws itself and its controls from a picture of them, taken
// again whenever they change. The movie under the translucent bar repaints it with every one of
// its pictures; blending one picture costs far less than the style-sheet painting of each control
// it replaces. The bar hears of clicks, hovers, resizes, shows and hides of its controls by
// itself; a text, value or icon set from code must be reported with contentsChanged. A change
// shows at the next turn of the event loop, when the new picture is taken; until the first
// picture (and after a resize or a hide) the bar and its controls paint as usual. Main thread only.
class CachedBar final : public QWidget
{
    Q_OBJECT
public:
    explicit CachedBar(QWidget *parent);

    // The controls look different now: a new picture is taken once layouts have settled.
    void contentsChanged();
    // Whether the bar paints from an up-to-date picture now.
    bool paintsFromPicture() const { return hasPicture_ && !stale_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void takePicture();
    void dropPicture();
    static bool changesLooks(QEvent::Type type);

    QPixmap picture_;
    bool hasPicture_ = false;
    bool stale_ = false;
    bool pictureQueued_ = false;
    bool taking_ = false;
    // The bar has just painted its picture over its controls: their own paints in the same pass
    // are not needed. A control painted alone (grabbed, say) still paints itself.
    bool controlsCovered_ = false;
    bool uncoverQueued_ = false;
};
