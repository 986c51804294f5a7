#pragma once

#include "screens/player/MovieSettingsViewController.h"

#include <memory>

// The GStreamer player's settings drawer: how the picture fills the view, then the shared
// sections. One instance for the process, rebound to the adaptor that hands it out. Main thread
// only.
class AVSettingsViewController final : public MovieSettingsViewController
{
    Q_OBJECT
public:
    static AVSettingsViewController *sharedInstance();
    static void resetForTesting();

    // The text of a video gravity; "error - unrecognised aspect ratio" for any other name.
    static QString descriptionForAspect(const QString &gravity);
    void updateTable() override;

private:
    AVSettingsViewController();
    friend std::default_delete<AVSettingsViewController>;
    ~AVSettingsViewController() override;

    void chooseAspect(const QString &gravity);
};
