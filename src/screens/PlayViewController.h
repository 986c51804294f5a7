#pragma once

#include "platform/Logger.h"
#include "platform/ui/PickerViewDataSource.h"
#include "platform/ui/PickerViewDelegate.h"
#include "platform/ui/ProgressHUDDelegate.h"
#include "platform/ui/Screen.h"

#include <QList>
#include <QPointer>
#include <memory>

class BrowseItem;
class Button;
class CancellableProgressHUD;
class QSBlockAlertView;
class InsetLabel;
class Label;
class NSTimerQSBlockTimer;
class Params;
class PickerView;
class TabBar;
class TabBarItem;
class View;

// "Streaming Quality": the play options of one file of the helper's folder browser. Shows the
// file's name and length, lets the user choose the quality (a simple preset, or width and bitrates
// separately), a subtitle and an audio track; "Watch!" has the helper convert the file and polls
// every 0.5 s until 20 s are converted, then plays it. "Copy to" has the helper convert it and
// copies it to this device once the job runs. One per process; main thread only.
class PlayViewController : public Screen,
                           public PickerViewDataSource,
                           public PickerViewDelegate,
                           public ProgressHUDDelegate
{
    Q_OBJECT
    QS_DECLARE_LOGGING
public:
    static inline const QString PresetModeKey = QStringLiteral("QSReelcastPresetMode");
    static inline const QString SimpleChoiceKey = QStringLiteral("QSSimpleSettingsChoice");
    static inline const QString AdvancedWidthKey = QStringLiteral("QSAdvancedWidthChoice");
    static inline const QString AdvancedVideoKey = QStringLiteral("QSAdvancedVideoChoice");
    static inline const QString AdvancedAudioKey = QStringLiteral("QSAdvancedAudioChoice");
    static inline const QString GotMovieInfoNotification = QStringLiteral("QS_GotMovieInfo");
    static inline const QString VideoQueuedNotification = QStringLiteral("QS_VideoQueued");
    // Seconds converted before a movie in progress starts playing.
    static constexpr qint64 StartAfterSeconds = 20;
    static constexpr double PollSeconds = 0.5;

    enum Tab { TabBandwidth = 0, TabAdvanced = 1, TabSubtitles = 2, TabAudio = 3 };

    static PlayViewController &sharedInstance();
    static void resetForTesting();
    ~PlayViewController() override;

    void setupWithBrowseItem(const BrowseItem &item);
    // "Watch!".
    void createVideo();
    // "Copy to": queues the file, copies the job to this device once it runs, closes.
    void copyToDevice();
    QString sendMovieToRemote();
    void startRecentWatcher(bool start);
    void checkRecents();
    void videoQueued(const QVariantMap &reply);
    void showVideoError(const QString &text);
    void hudDidCancel() override;
    void cleanUp();
    void close();
    void updateForMovieInfo();
    void updateForMode();

    // The length label's text for a duration in seconds: empty under a minute.
    static QString lengthText(double seconds);

    // ---- picker
    int numberOfComponents(PickerView *picker) override;
    int numberOfRowsInComponent(PickerView *picker, int component) override;
    int widthForComponent(PickerView *picker, int component) override;
    int rowHeightForComponent(PickerView *picker, int component) override;
    QString titleForRow(PickerView *picker, int row, int component) override;
    QWidget *viewForRow(PickerView *picker, int row, int component, QWidget *reusing) override;
    void didSelectRow(PickerView *picker, int row, int component) override;

    // ---- what the screen shows
    QString path() const { return path_; }
    int tabChoice() const { return tabChoice_; }
    bool haveStartedConversion() const { return haveStartedConversion_; }
    QString queuedId() const { return queuedId_; }
    QList<std::shared_ptr<Params>> subtitleChoices() const { return subtitleChoices_; }
    QList<std::shared_ptr<Params>> audioChoices() const { return audioChoices_; }
    PickerView *picker() const { return picker_; }
    TabBar *tabBar() const { return tabBar_; }
    Label *titleLabel() const { return titleLabel_; }
    Label *lengthLabel() const { return length_; }
    Button *watchButton() const { return watchButton_; }
    Button *copyButton() const { return copyButton_; }
    QList<InsetLabel *> pickerLabels() const { return pickerLabels_; }

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutPickerLabels();
    PlayViewController();
    void tabSelected(TabBarItem *item);
    void startMovie(const QString &presetText, const std::function<void()> &play);
    void requestInfo();
    QVariantMap currentInfo() const;

    QString path_;
    QString type_;
    QString name_;
    int tabChoice_ = TabBandwidth;
    QList<std::shared_ptr<Params>> subtitleChoices_;
    QList<std::shared_ptr<Params>> audioChoices_;
    int subtitleRow_ = 0;
    int audioRow_ = 0;
    bool haveStartedConversion_ = false;
    std::shared_ptr<NSTimerQSBlockTimer> delayedInfoRequestTimer_;
    std::shared_ptr<NSTimerQSBlockTimer> startMovieTimer_;
    QString queuedId_;
    QList<InsetLabel *> pickerLabels_;
    TabBar *tabBar_ = nullptr;
    Label *titleLabel_ = nullptr;
    Label *length_ = nullptr;
    PickerView *picker_ = nullptr;
    View *headings_ = nullptr;
    Button *watchButton_ = nullptr;
    Button *copyButton_ = nullptr;
    QPointer<CancellableProgressHUD> hud_;
    // The "added to the queue" alert while it is up: the movie starting makes it moot.
    std::weak_ptr<QSBlockAlertView> queuedAlert_;
    // Owns the observers installed for one file ("QS_GotMovieInfo"); the queue reply's observer
    // belongs to the screen itself.
    std::unique_ptr<QObject> fileObservers_;
};
