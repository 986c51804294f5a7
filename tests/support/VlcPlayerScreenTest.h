#pragma once

#include "fixtures/GrowingPlaylist.h"
#include "player/vlc/VLCMovieViewController.h"
#include "support/FolderHttpServer.h"
#include "support/RecordingAlertPresenter.h"
#include "support/RecordingPlayableMovie.h"
#include "support/RecordingPlayerHost.h"
#include "support/TempDataRoot.h"

#include <QObject>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

// What the tests of the libvlc player screen share: real playback of ffmpeg-made HLS served over
// loopback, and per test a fresh data root, a recording host and alert presenter and a new screen.
// A test class derives from it and calls prepare() from initTestCase(), setUp() from init() and
// tearDown() from cleanup().
class VlcPlayerScreenTest : public QObject
{
protected:
    // Silent sound, the 12 s clip "long.m3u8" (the growing playlist starts from its segments) and
    // the server; failures through QtTest.
    void prepare();
    void setUp();
    void tearDown();
    void show(const QUrl &url, double saved = 1.0);
    void writeGrowingPlaylist(int segments, bool complete);

    QTemporaryDir dir_;
    std::unique_ptr<FolderHttpServer> server_;
    std::unique_ptr<TempDataRoot> root_;
    std::unique_ptr<RecordingPlayerHost> host_;
    std::unique_ptr<RecordingAlertPresenter> alerts_;
    std::unique_ptr<VLCMovieViewController> screen_;
    std::shared_ptr<RecordingPlayableMovie> movie_;
    GrowingPlaylist growing_;
};
