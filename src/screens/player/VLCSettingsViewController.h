#pragma once

#include "screens/player/MovieSettingsViewController.h"

#include <memory>

class VLCMovieAdaptor;

// The libvlc player's settings drawer: aspect or crop mode, subtitle and audio tracks as libvlc
// lists them, pausing when the application closes, then the shared sections. One instance for
// the process, rebound to the adaptor that hands it out. Main thread only.
class VLCSettingsViewController final : public MovieSettingsViewController
{
    Q_OBJECT
public:
    static VLCSettingsViewController *sharedInstance();
    static void resetForTesting();

    // "Default" and "Scale to fill screen" for the two named modes; a ratio names itself.
    static QString descriptionForAspect(const QString &mode);
    void updateTable() override;

private:
    VLCSettingsViewController();
    friend std::default_delete<VLCSettingsViewController>;
    ~VLCSettingsViewController() override;

    VLCMovieAdaptor *vlcAdaptor() const;
    void chooseAspect(const QString &mode);
};
