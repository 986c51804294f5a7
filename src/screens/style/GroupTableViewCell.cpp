#include "screens/style/GroupTableViewCell.h"

#include "foundation/CT_CellController.h"
#include "foundation/CustomColouredDisclosure.h"
#include "foundation/RoundCornerView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "screens/style/ReelcastImages.h"
#include "screens/style/UIColorReelcast2Styling.h"

#include <QPalette>

namespace {
constexpr int endHeight = 7;

void setPatternBackground(QWidget *view, const Image &pattern)
{
    QPalette palette = view->palette();
    palette.setBrush(QPalette::Window, QBrush(pattern.pixels()));
    view->setPalette(palette);
    // Its own role: inside a scroll area the inherited one would be the base colour.
    view->setBackgroundRole(QPalette::Window);
    view->setAutoFillBackground(true);
}
} // namespace

GroupTableViewCell::GroupTableViewCell(Style style, const QString &reuseIdentifier, QWidget *parent)
    : CT_TableViewCell(style, reuseIdentifier, parent)
    , backImage_(new ImageView(this))
    , topRound_(new ImageView(this))
    , bottomRound_(new ImageView(this))
    , centralView_(new RoundCornerView(this))
    , centralImage_(new ImageView(centralView_))
    , centralStateImage_(new ImageView(centralView_))
    , disclosure_(new CustomColouredDisclosure(this))
{
    centralView_->setup();
    centralView_->setBorderWidth(0);
    // Behind the content, in this order from the back: the sides, the plate, then the rounded
    // ends over the plate, so that a plate reaching down over the seam (a first row) never hides
    // the edge of a row that also ends its section.
    for (QWidget *part : {static_cast<QWidget *>(topRound_), static_cast<QWidget *>(bottomRound_),
                          static_cast<QWidget *>(centralView_), static_cast<QWidget *>(backImage_)})
        part->lower();
    centralImage_->setImage(ReelcastImages::named(QStringLiteral("GRMid.png")).stretchable(0, 0));
    centralStateImage_->hide();
    for (ImageView *part : {backImage_, topRound_, bottomRound_})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    centralView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    disclosure_->setAttribute(Qt::WA_TransparentForMouseEvents);
    setup();
}

void GroupTableViewCell::registerNib()
{
    CT_CellController::registerNib(NibName, [](const QString &identifier) -> TableViewCell * {
        return new GroupTableViewCell(Style::Subtitle, identifier);
    });
}

void GroupTableViewCell::setup()
{
    // Widgets always clip their children; the plate's stretch stays within the cell instead.
    backImage_->setImage(ReelcastImages::named(QStringLiteral("GROuter.png")).stretchable(25, 0));
    topRound_->setImage(ReelcastImages::named(QStringLiteral("GRTop.png")).stretchable(25, 0));
    bottomRound_->setImage(ReelcastImages::named(QStringLiteral("GRBottom.png")).stretchable(25, 0));
    disclosure_->setAccessoryColor(UIColorReelcast2Styling::greyReelcast());
    disclosure_->hide();
    layoutMargins_ = QMargins(0, 0, 30, 0);
    layoutSubviews();
}

void GroupTableViewCell::setStretchCentreDown(bool stretch)
{
    if (stretch == stretchCentreDown_)
        return;
    stretchCentreDown_ = stretch;
    QRect frame = centralView_->geometry();
    frame.setHeight(frame.height() + (stretch ? 1 : -1));
    centralView_->setGeometry(frame);
}

void GroupTableViewCell::setDisabled(bool disabled)
{
    disabled_ = disabled;
    showState();
}

void GroupTableViewCell::setHighlighted(bool highlighted, bool animated)
{
    if (const std::shared_ptr<CT_CellController> row = cellController())
        row->setCell(this, highlighted, animated);
    groupHighlighted_ = highlighted;
    showState();
}

void GroupTableViewCell::setSelected(bool selected, bool)
{
    // Not the platform's selection: the row the keyboard is on (a tap's selection ends at once)
    // shows the pressed plate.
    keySelected_ = selected;
    showState();
}

void GroupTableViewCell::showState()
{
    if (groupHighlighted_ || keySelected_) {
        centralStateImage_->setAutoFillBackground(false);
        const Image override = Image::named(QStringLiteral("GRMidPressed-override.png"));
        const Image pressed = override.isNull() ? ReelcastImages::named(QStringLiteral("GRMidPressed.png")) : override;
        centralStateImage_->setImage(pressed.stretchable(0, 0));
        centralStateImage_->show();
        // The texts read on the pressed plate from its top to its bottom.
        const QImage &plate = pressed.pixels();
        QList<QColor> grounds;
        if (!plate.isNull())
            grounds = {plate.pixelColor(plate.width() / 2, 0), plate.pixelColor(plate.width() / 2, plate.height() / 2),
                       plate.pixelColor(plate.width() / 2, plate.height() - 1)};
        highlightTexts(true, grounds);
        return;
    }
    highlightTexts(false, {});
    centralStateImage_->setImage(Image());
    if (disabled_) {
        setPatternBackground(centralStateImage_, ReelcastImages::named(QStringLiteral("GRMidPattern.png")));
        centralStateImage_->show();
    } else {
        centralStateImage_->hide();
    }
}

void GroupTableViewCell::layoutSubviews()
{
    CT_TableViewCell::layoutSubviews();
    const int w = width();
    const int h = height();
    const int top = topRound_->isHidden() ? 0 : endHeight;
    const int bottom = bottomRound_->isHidden() ? 0 : endHeight;
    topRound_->setGeometry(0, 0, w, endHeight);
    bottomRound_->setGeometry(0, h - endHeight, w, endHeight);
    backImage_->setGeometry(0, top, w, std::max(0, h - top - bottom));
    // The plate sits inside the side lines; rows below the first leave a seam of one point.
    const int plateTop = top ? 1 : 0;
    centralView_->setGeometry(1, plateTop, std::max(0, w - 2),
                              std::max(0, h - 1 - plateTop + (stretchCentreDown_ ? 1 : 0)));
    for (ImageView *image : {centralImage_, centralStateImage_}) {
        image->setGeometry(centralView_->rect());
        if (!image->mask().isEmpty())
            centralView_->maskView(image);
    }

    const int side = CustomColouredDisclosure::Side;
    disclosure_->setGeometry(w - layoutMargins_.right() + (layoutMargins_.right() - side) / 2, (h - side) / 2, side, side);
    disclosure_->raise();
    if (disclosure_->isHidden())
        return;
    // The texts stop short of the chevron.
    const int limit = contentView()->mapFromParent(disclosure_->pos()).x() - 5;
    for (Label *label : {textLabel(), detailTextLabel()}) {
        QRect frame = label->geometry();
        if (frame.right() >= limit)
            frame.setRight(limit - 1);
        label->setGeometry(frame);
    }
}
