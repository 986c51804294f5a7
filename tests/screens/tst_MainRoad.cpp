// The main road on the real application, started in this process as the program starts it, against
// the sample helper on loopback that the user saved by its address.
#include "app/ReelcastApplication.h"
#include "fixtures/MediaMaker.h"
#include "fixtures/SampleHelper.h"
#include "platform/ui/Animations.h"
#include "screens/shell/QSWindow.h"
#include "support/MainRoad.h"
#include "support/TempDataRoot.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
// The same password goes to the helper and to the walk, so the walk's login succeeds.
const QString Password = QStringLiteral("road-s3cret");
// The name the helper is saved under, which the walk looks for in the computers list.
const QString ComputerName = QStringLiteral("Study Desktop");
// The helper converts at this multiple of real time, so playback starts while it converts.
constexpr double ConvertSpeed = 5;
} // namespace

class TestMainRoad : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void savedHelperFromComputersListToPictures();

private:
    std::unique_ptr<TempDataRoot> dataRoot_;
    std::unique_ptr<QTemporaryDir> folders_;
    std::unique_ptr<SampleHelper> helper_;
    // The application launched in this process; cleanup resets it first.
    std::unique_ptr<ReelcastApplication> application_;
};

void TestMainRoad::initTestCase()
{
    dataRoot_ = std::make_unique<TempDataRoot>();
    folders_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folders_->isValid());
    const QDir folders(folders_->path());
    QVERIFY(folders.mkpath(QStringLiteral("root/Films")));
    MediaMaker::ClipOptions clip;
    clip.seconds = 60;
    clip.audioLanguages = {QStringLiteral("eng"), QStringLiteral("fra")};
    clip.subtitleLanguages = {QStringLiteral("eng")};
    QString error;
    // A one-minute clip with two audio tracks and one subtitle track under Films, which is the
    // file the walk opens.
    QVERIFY2(MediaMaker::makeClip(folders.filePath(QStringLiteral("root/Films/Road clip.mkv")), clip, &error),
             qPrintable(error));
    MediaMaker::ClipOptions shortClip;
    shortClip.seconds = 3;
    // A three-second clip in the root, used only as the source of the job the walk adds.
    QVERIFY2(MediaMaker::makeClip(folders.filePath(QStringLiteral("root/short.mkv")), shortClip, &error),
             qPrintable(error));

    SampleHelper::Options options;
    options.password = Password;
    options.rootFolder = folders.filePath(QStringLiteral("root"));
    options.jobsFolder = folders.filePath(QStringLiteral("jobs"));
    options.transcodeSpeed = ConvertSpeed;
    helper_ = std::make_unique<SampleHelper>(options);
    QVERIFY(helper_->start());

    // The helper is saved before launch, so the application finds it when it starts.
    MainRoad::saveHelperByAddress(QStringLiteral("127.0.0.1:%1").arg(helper_->port()), ComputerName);

    // Animations are switched off before launch, so the walk does not wait on transitions.
    Animations::setEnabled(false);
    application_ = std::make_unique<ReelcastApplication>();
    application_->launch();
    QVERIFY(application_->window());
    application_->window()->resize(1024, 768);
    QVERIFY(QTest::qWaitForWindowExposed(application_->window()));
}

void TestMainRoad::cleanupTestCase()
{
    // Teardown runs opposite to setup: the application before the helper it talks to, then the
    // folders the helper served, and the data root last.
    application_.reset();
    // The helper may be null if setup stopped early at a failed check.
    if (helper_)
        helper_->stop();
    helper_.reset();
    folders_.reset();
    dataRoot_.reset();
}

void TestMainRoad::savedHelperFromComputersListToPictures()
{
    const QString root = QDir(folders_->path()).filePath(QStringLiteral("root"));
    const QString baseUrl = helper_->baseUrl();
    MainRoad::Helper helper;
    helper.computer = ComputerName;
    helper.password = Password;
    helper.folder = QStringLiteral("Films");
    helper.file = QStringLiteral("Road clip.mkv");
    // Matches the 60-second length of the clip made in setup.
    helper.lengthText = QStringLiteral("1 minute");
    // The tracks by the language names the helper gives them.
    helper.audio = {QStringLiteral("English"), QStringLiteral("French")};
    helper.subtitles = {QStringLiteral("English")};
    // Captures the URL and the folder by value, so the callback keeps its own copies for whenever
    // the walk calls it.
    helper.addJob = [baseUrl, root](const QString &title) {
        return MainRoad::queueOnHelper(baseUrl, Password, root + QStringLiteral("/short.mkv"), title);
    };
    // Fetches the helper's replies on demand, at the moment the walk asks for them.
    helper.listReplies = [this] { return helper_->listReplies(); };
    MainRoad road(application_->window(), helper, QStringLiteral("Road-saved-"));
    road.walk();
}

QTEST_MAIN(TestMainRoad)
#include "tst_MainRoad.moc"
