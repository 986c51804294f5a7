#pragma once

#include "foundation/CT_TableViewCell.h"

class CustomColouredDisclosure;
class ImageView;
class RoundCornerView;

// The cell of a grouped row ("GroupCell"): a plate with rounded ends where the row starts or ends
// its section, drawn from pictures; a pressed picture over the plate while highlighted or while
// the keyboard is on the row (the platform's own highlight and selection are not used), a striped
// plate while disabled, and a grey chevron of its own. Main thread only.
class GroupTableViewCell : public CT_TableViewCell
{
    Q_OBJECT
public:
    static inline const QString NibName = QStringLiteral("GroupCell");

    GroupTableViewCell(Style style, const QString &reuseIdentifier, QWidget *parent = nullptr);

    // Makes rows whose interface file is "GroupCell" use this cell (once is enough).
    static void registerNib();

    // The looks: does not clip; the stretched end and side pictures; the chevron grey and hidden;
    // right margin 30.
    void setup();

    ImageView *backImage() const { return backImage_; }
    RoundCornerView *centralView() const { return centralView_; }
    ImageView *centralImage() const { return centralImage_; }
    ImageView *centralStateImage() const { return centralStateImage_; }
    ImageView *topRound() const { return topRound_; }
    ImageView *bottomRound() const { return bottomRound_; }
    CustomColouredDisclosure *disclosure() const { return disclosure_; }
    // The space kept free on the right for the chevron.
    QMargins layoutMargins() const { return layoutMargins_; }

    bool stretchCentreDown() const { return stretchCentreDown_; }
    // A first row's plate reaches one point further down, over the seam to the next row.
    void setStretchCentreDown(bool stretch);
    bool disabled() const { return disabled_; }
    void setDisabled(bool disabled);
    bool isGroupHighlighted() const { return groupHighlighted_; }

    void setHighlighted(bool highlighted, bool animated) override;
    void setSelected(bool selected, bool animated) override;
    void layoutSubviews() override;

private:
    void showState();

    ImageView *backImage_;
    ImageView *topRound_;
    ImageView *bottomRound_;
    RoundCornerView *centralView_;
    ImageView *centralImage_;
    ImageView *centralStateImage_;
    CustomColouredDisclosure *disclosure_;
    QMargins layoutMargins_;
    bool stretchCentreDown_ = false;
    bool disabled_ = false;
    bool groupHighlighted_ = false;
    bool keySelected_ = false;
};
