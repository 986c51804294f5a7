/*
 * Test doubles for the three video-advert interfaces. Each override only records that it was
 * called and what it was given, and keeps any completion closure so the test can fire it whenever
 * it chooses. A test sets behaviour through the public fields (offers, ready, announcesWhenAsked)
 * before the code under test runs, and reads the counts afterwards. Only the video network acts on
 * its own: it posts its willShowAd callback to the event loop.
 */
#pragma once

#include "ads/InterstitialAd.h"
#include "ads/PrerollPlayer.h"
#include "ads/VideoNetwork.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <functional>

class Screen;

// The three video-advert sources driven by the test.
struct FakePrerollPlayer final : PrerollPlayer
{
    bool offersPreroll() override { return offers; }
    void playPreroll(std::function<void(const QString &)> done) override
    {
        ++plays;
        // The closure is kept, not called: the preroll finishes only when the test invokes
        // completion with whatever error text it wants, or an empty one.
        completion = std::move(done);
    }
    void present(Screen *, std::function<void()> done) override
    {
        ++presents;
        presented = std::move(done);
    }
    void dismiss() override { ++dismissals; }

    bool offers = true;
    int plays = 0;
    int presents = 0;
    int dismissals = 0;
    std::function<void(const QString &)> completion;
    std::function<void()> presented;
};

struct FakeVideoNetwork final : VideoNetwork
{
    void start(const QString &storeIdentifier, Callbacks given) override
    {
        startedWith = storeIdentifier;
        callbacks = std::move(given);
    }
    QString playAd(Screen *from) override
    {
        ++requests;
        screen = from;
        if (announcesWhenAsked)
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [announce = callbacks.willShowAd] {
                    if (announce)
                        announce();
                },
                Qt::QueuedConnection);
        return {};
    }

    // Announces its advert on the next turn of the event loop after being asked, as a network
    // with one ready does: well inside the time it is given, whatever the machine's load.
    bool announcesWhenAsked = false;
    QString startedWith;
    int requests = 0;
    QPointer<Screen> screen;
    Callbacks callbacks;
};

struct FakeInterstitialAd final : InterstitialAd
{
    void setCallbacks(Callbacks given) override { callbacks = std::move(given); }
    void load(const QString &adUnitId) override
    {
        ++loads;
        unitId = adUnitId;
    }
    bool isReady() override
    {
        ++readyQuestions;
        return ready;
    }
    void present(Screen *) override
    {
        ++presents;
        // Presenting uses up the loaded advert: isReady() answers false until the test sets ready
        // again.
        ready = false;
    }

    bool ready = false;
    int loads = 0;
    int readyQuestions = 0;
    int presents = 0;
    QString unitId;
    Callbacks callbacks;
};
