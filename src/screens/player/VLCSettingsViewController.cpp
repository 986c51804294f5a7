/*
 * Fills the libvlc drawer's table. It clears the table, adds an aspect section with the stored
 * mode checked, adds subtitle and audio sections from the bound adaptor's track lists, and adds a
 * background-play checkbox, then lets the base class append the shared sections and reload. The
 * single instance sits behind a function-local pointer: sharedInstance makes it on first use, and
 * only resetForTesting deletes it. Aspect and track taps apply the choice and then rebuild the
 * whole table, so the checkmarks follow it.
 */
#include "screens/player/VLCSettingsViewController.h"

#include "foundation/CT_CellController.h"
#include "foundation/ClassyTable.h"
#include "foundation/QSCloudDefaults.h"
#include "player/vlc/VLCMovieAdaptor.h"

#include <QPointer>

namespace {
VLCSettingsViewController *&instance()
{
    // Never destroyed at exit: its widgets must not outlive the application object.
    static VLCSettingsViewController *shared = nullptr;
    return shared;
}

// These are the values stored under AspectRatioKey and passed to setScalingMode. Only the first
// two get a localized description; the ratios are shown as their own text.
const char *const kAspects[] = {"DEFAULT", "FILL_TO_SCREEN", "4:3", "16:9", "16:10", "2.21:1"};
} // namespace

VLCSettingsViewController *VLCSettingsViewController::sharedInstance()
{
    if (!instance())
        instance() = new VLCSettingsViewController;
    return instance();
}

void VLCSettingsViewController::resetForTesting()
{
    // Clearing the pointer makes the next sharedInstance call build a fresh screen.
    delete instance();
    instance() = nullptr;
}

VLCSettingsViewController::VLCSettingsViewController() = default;
VLCSettingsViewController::~VLCSettingsViewController() = default;

QString VLCSettingsViewController::descriptionForAspect(const QString &mode)
{
    // For example, "16:9" falls through and comes back unchanged and untranslated.
    if (mode == QLatin1String("DEFAULT"))
        return localized("Default");
    if (mode == QLatin1String("FILL_TO_SCREEN"))
        return localized("Scale to fill screen");
    return mode;
}

VLCMovieAdaptor *VLCSettingsViewController::vlcAdaptor() const
{
    // qobject_cast gives null when no adaptor is bound, when it has been destroyed, or when it is
    // not a VLCMovieAdaptor.
    return qobject_cast<VLCMovieAdaptor *>(movieAdaptor());
}

void VLCSettingsViewController::chooseAspect(const QString &mode)
{
    // Without a libvlc adaptor, the mode is written straight to the default that updateTable reads
    // for the checkmark.
    if (VLCMovieAdaptor *adaptor = vlcAdaptor())
        adaptor->setScalingMode(mode);
    else
        QSCloudDefaults::setString(mode, VLCMovieAdaptor::AspectRatioKey);
    updateTable();
}

void VLCSettingsViewController::updateTable()
{
    ClassyTable *list = table();
    if (!list)
        return;
    // The base class only appends, so the table has to be emptied here first or every rebuild
    // would repeat the rows.
    list->clearContents();
    auto prototype = CT_CellController::create();
    QPointer<VLCSettingsViewController> self(this);

    list->addSection(localized("Aspect Ratio"));
    const QString stored = QSCloudDefaults::stringForKey(VLCMovieAdaptor::AspectRatioKey);
    for (const char *aspect : kAspects) {
        const QString mode = QString::fromLatin1(aspect);
        ClassyTable::Row row = prototype->copy();
        row->setTitle(descriptionForAspect(mode));
        // The comparison is exact, so a stored value that is not in kAspects checks no row.
        if (mode == stored)
            row->setAccessoryType(TableViewCell::AccessoryType::Checkmark);
        row->setTapBlock([self, mode] {
            if (self)
                self->chooseAspect(mode);
        });
        list->addRow(row);
    }

    // With no adaptor both track lists are empty and the current index is -1, so both track
    // sections are skipped.
    VLCMovieAdaptor *adaptor = vlcAdaptor();
    // Subtitles, then audio: each track as libvlc names it, the current one marked.
    struct TrackSection
    {
        const char *title;
        QList<VlcEngine::Track> tracks;
        int current;
        // A pointer to the selecting member lets one loop build both sections.
        void (VLCMovieAdaptor::*select)(int);
    };
    const TrackSection trackSections[] = {
        {"Subtitles", adaptor ? adaptor->subtitleTracks() : QList<VlcEngine::Track>(),
         adaptor ? adaptor->subtitleTrack() : -1, &VLCMovieAdaptor::setSubtitleTrack},
        {"Audio tracks", adaptor ? adaptor->audioTracks() : QList<VlcEngine::Track>(),
         adaptor ? adaptor->audioTrack() : -1, &VLCMovieAdaptor::setAudioTrack},
    };
    for (const TrackSection &section : trackSections) {
        if (section.tracks.isEmpty())
            continue;
        list->addSection(localized(section.title));
        for (const VlcEngine::Track &track : section.tracks) {
            ClassyTable::Row row = prototype->copy();
            row->setTitle(track.name);
            if (track.id == section.current)
                row->setAccessoryType(TableViewCell::AccessoryType::Checkmark);
            // The id and the member pointer are copied into locals so the lambda captures values
            // and not the local array.
            const int id = track.id;
            const auto select = section.select;
            // The adaptor is watched through a QPointer: a tap after it is gone skips the
            // selection but still rebuilds the table.
            QPointer<VLCMovieAdaptor> target(adaptor);
            row->setTapBlock([self, target, select, id] {
                if (target)
                    (target.data()->*select)(id);
                if (self)
                    self->updateTable();
            });
            list->addRow(row);
        }
    }

    list->addSection(localized("Background play"));
    ClassyTable::Row pauseRow = prototype->copy();
    pauseRow->setTitle(localized("Pause movies when app closes"));
    // The checkbox is bound to the pref itself, so this row does not trigger a rebuild.
    pauseRow->setCloudCheckboxFromPref(VLCMovieAdaptor::PauseOnCloseKey);
    list->addRow(pauseRow);

    MovieSettingsViewController::updateTable();
}
