/*
 * Gesture-screen rows with a blue subtitle and a blue chevron. Each new controller sets both
 * colours, and makeInstance returns a fresh controller of this class rather than one of the base.
 */
#include "screens/style/ReelcastCellController.h"

#include "screens/style/UIColorReelcast2Styling.h"

ReelcastCellController::ReelcastCellController()
{
    setSubtitleColour(UIColorReelcast2Styling::blueReelcast());
    setDisclosureColor(UIColorReelcast2Styling::blueReelcast());
}

std::shared_ptr<ReelcastCellController> ReelcastCellController::create()
{
    return std::make_shared<ReelcastCellController>();
}

std::shared_ptr<CT_CellController> ReelcastCellController::makeInstance() const
{
    return std::make_shared<ReelcastCellController>();
}
