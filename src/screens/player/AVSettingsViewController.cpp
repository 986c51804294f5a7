/*
 * Builds the GStreamer settings list: an Aspect Ratio section with one row per scaling mode, the
 * stored one ticked, ahead of the sections the base class adds. A tap applies the mode, through
 * the current adaptor when there is one, and rebuilds the list.
 */
#include "screens/player/AVSettingsViewController.h"

#include "foundation/CT_CellController.h"
#include "foundation/ClassyTable.h"
#include "foundation/QSCloudDefaults.h"
#include "player/gstreamer/APLPlayerView.h"
#include "player/gstreamer/AVMovieAdaptor.h"

#include <QPointer>

namespace {
AVSettingsViewController *&instance()
{
    // Never destroyed at exit: its widgets must not outlive the application object.
    static AVSettingsViewController *shared = nullptr;
    return shared;
}
} // namespace

AVSettingsViewController *AVSettingsViewController::sharedInstance()
{
    if (!instance())
        instance() = new AVSettingsViewController;
    return instance();
}

void AVSettingsViewController::resetForTesting()
{
    delete instance();
    instance() = nullptr;
}

AVSettingsViewController::AVSettingsViewController() = default;
AVSettingsViewController::~AVSettingsViewController() = default;

QString AVSettingsViewController::descriptionForAspect(const QString &gravity)
{
    if (gravity == APLPlayerView::ResizeAspect)
        return localized("Scale to fit screen");
    if (gravity == APLPlayerView::ResizeAspectFill)
        return localized("Scale to fill screen");
    if (gravity == APLPlayerView::Resize)
        return localized("Stretch to fill screen");
    // Any other name gets this untranslated text.
    return QStringLiteral("error - unrecognised aspect ratio");
}

void AVSettingsViewController::chooseAspect(const QString &gravity)
{
    // With no adaptor bound, the choice is written straight to the stored setting that updateTable
    // reads for its tick.
    if (BaseMovieAdaptor *adaptor = movieAdaptor())
        adaptor->setScalingMode(gravity);
    else
        QSCloudDefaults::setString(gravity, AVMovieAdaptor::AspectRatioKey);
    updateTable();
}

void AVSettingsViewController::updateTable()
{
    ClassyTable *list = table();
    if (!list)
        return;
    list->clearContents();
    auto prototype = CT_CellController::create();
    // Rows hold only a guarded pointer, so a tap after the controller is deleted does nothing.
    QPointer<AVSettingsViewController> self(this);
    list->addSection(localized("Aspect Ratio"));
    const QString stored = QSCloudDefaults::stringForKey(AVMovieAdaptor::AspectRatioKey);
    for (const QString &gravity : {APLPlayerView::ResizeAspect, APLPlayerView::ResizeAspectFill, APLPlayerView::Resize}) {
        ClassyTable::Row row = prototype->copy();
        row->setTitle(descriptionForAspect(gravity));
        // When the stored value matches none of the three modes, no row is ticked.
        if (gravity == stored)
            row->setAccessoryType(TableViewCell::AccessoryType::Checkmark);
        row->setTapBlock([self, gravity] {
            if (self)
                self->chooseAspect(gravity);
        });
        list->addRow(row);
    }
    // Called last so that the shared sections come after the aspect section.
    MovieSettingsViewController::updateTable();
}
