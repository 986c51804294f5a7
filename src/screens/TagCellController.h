#pragma once

#include "foundation/CT_CheckboxCellController.h"

// A tag row of the tagging screen, with a box of three states: none of the chosen movies has the
// tag (0), all have it (1), some have it (AllSomeState, drawn as a faint checked box). A tap turns
// "some" into "all", "all" into "none" and "none" into "all". Main thread only.
class TagCellController : public CT_CheckboxCellController
{
public:
    static constexpr unsigned SomeState = ~0u;
    static constexpr qreal SomeAlpha = 0.3;

    static std::shared_ptr<TagCellController> create();

    unsigned tagState() const { return tagState_; }
    void setTagState(unsigned state) { tagState_ = state; }

    std::shared_ptr<CheckBox> makeCheckbox() override;
    TableViewCell *cell() override;
    void prepareToReuseCell(TableViewCell *cell) override;
    void checkboxTapped() override;

protected:
    std::shared_ptr<CT_CellController> makeInstance() const override;
    void copyPropertiesTo(CT_CellController &copy) const override;

private:
    unsigned tagState_ = 0;
};
