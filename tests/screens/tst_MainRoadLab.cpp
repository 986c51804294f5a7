// The main road on the real application, started in this process as the program starts it, against
// the sample helper program running on side A of the mDNS lab (tests/lab) and announced there: the
// application on side B finds it through its own avahi daemon. Started through tests/lab/run-in-lab.sh;
// skips where the lab cannot exist.
#include "app/ReelcastApplication.h"
#include "fixtures/MediaMaker.h"
#include "platform/ui/Animations.h"
#include "screens/shell/QSWindow.h"
#include "support/MainRoad.h"
#include "support/MdnsLab.h"
#include "support/TempDataRoot.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
const QString ServiceType = QStringLiteral("_qs-reelcast._tcp");
const QString HelperName = QStringLiteral("Lab Living Room");
const QString HelperPort = QStringLiteral("54342");
const QString Password = QStringLiteral("lab-road-s3cret");
// The helper converts at this multiple of real time, so playback starts while it converts.
const QString ConvertSpeed = QStringLiteral("5");
} // namespace

class TestMainRoadLab : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void foundHelperFromComputersListToPictures();

private:
    MdnsLab lab_;
    QString addressA_;
    std::unique_ptr<TempDataRoot> dataRoot_;
    std::unique_ptr<QTemporaryDir> folders_;
    std::unique_ptr<QProcess> helper_;
    QByteArray helperOutput_;
    std::unique_ptr<QProcess> publisher_;
    std::unique_ptr<ReelcastApplication> application_;
};

void TestMainRoadLab::initTestCase()
{
    const QString unavailable = lab_.unavailableReason();
    if (!unavailable.isEmpty())
        QSKIP(qPrintable(unavailable));
    addressA_ = qEnvironmentVariable("REELCAST_LAB_ADDR_A");
    QVERIFY(!addressA_.isEmpty());
    QVERIFY2(QFileInfo(QStringLiteral(REELCAST_SAMPLE_HELPER)).isExecutable(), REELCAST_SAMPLE_HELPER);

    dataRoot_ = std::make_unique<TempDataRoot>();
    // The helper on side A reads the same file system: its folders are ours.
    folders_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folders_->isValid());
    const QDir folders(folders_->path());
    QVERIFY(folders.mkpath(QStringLiteral("root/Films")) && folders.mkpath(QStringLiteral("jobs")));
    MediaMaker::ClipOptions clip;
    clip.seconds = 60;
    clip.audioLanguages = {QStringLiteral("eng"), QStringLiteral("fra")};
    clip.subtitleLanguages = {QStringLiteral("eng")};
    QString error;
    QVERIFY2(MediaMaker::makeClip(folders.filePath(QStringLiteral("root/Films/Lab clip.mkv")), clip, &error),
             qPrintable(error));
    MediaMaker::ClipOptions shortClip;
    shortClip.seconds = 3;
    QVERIFY2(MediaMaker::makeClip(folders.filePath(QStringLiteral("root/short.mkv")), shortClip, &error),
             qPrintable(error));

    helper_ = lab_.startOnSideA({QStringLiteral(REELCAST_SAMPLE_HELPER), QStringLiteral("--listen"), addressA_,
                                 QStringLiteral("--port"), HelperPort, QStringLiteral("--password"), Password,
                                 QStringLiteral("--root"), folders.filePath(QStringLiteral("root")),
                                 QStringLiteral("--jobs"), folders.filePath(QStringLiteral("jobs")),
                                 QStringLiteral("--speed"), ConvertSpeed, QStringLiteral("--report-list-replies")},
                                "listening");
    QVERIFY(helper_);
    publisher_ = lab_.startOnSideA({QStringLiteral("avahi-publish"), QStringLiteral("-s"), HelperName, ServiceType,
                                    HelperPort, QStringLiteral("http=") + HelperPort, QStringLiteral("version=4"),
                                    QStringLiteral("helperVersion=1.0 (sample)"), QStringLiteral("platform=Linux"),
                                    QStringLiteral("publicMode=0")},
                                   "Established");
    QVERIFY(publisher_);

    Animations::setEnabled(false);
    application_ = std::make_unique<ReelcastApplication>();
    application_->launch();
    QVERIFY(application_->window());
    application_->window()->resize(1024, 768);
    QVERIFY(QTest::qWaitForWindowExposed(application_->window()));
}

void TestMainRoadLab::cleanupTestCase()
{
    application_.reset();
    MdnsLab::stop(publisher_);
    // The helper ends its conversion (ffmpeg) as it stops.
    MdnsLab::stop(helper_);
    folders_.reset();
    dataRoot_.reset();
}

void TestMainRoadLab::foundHelperFromComputersListToPictures()
{
    const QString root = QDir(folders_->path()).filePath(QStringLiteral("root"));
    const QString baseUrl = QStringLiteral("http://") + addressA_ + QLatin1Char(':') + HelperPort;
    MainRoad::Helper helper;
    helper.computer = HelperName;
    helper.password = Password;
    helper.folder = QStringLiteral("Films");
    helper.file = QStringLiteral("Lab clip.mkv");
    helper.lengthText = QStringLiteral("1 minute");
    // The tracks by the language names the helper gives them.
    helper.audio = {QStringLiteral("English"), QStringLiteral("French")};
    helper.subtitles = {QStringLiteral("English")};
    helper.addJob = [baseUrl, root](const QString &title) {
        return MainRoad::queueOnHelper(baseUrl, Password, root + QStringLiteral("/short.mkv"), title);
    };
    // The helper prints a line for each movie list it reads for a reply.
    helper.listReplies = [this] {
        helperOutput_ += helper_->readAll();
        return int(helperOutput_.count("list-reply "));
    };
    MainRoad road(application_->window(), helper, QStringLiteral("Road-found-"));
    road.walk();
}

QTEST_MAIN(TestMainRoadLab)
#include "tst_MainRoadLab.moc"
