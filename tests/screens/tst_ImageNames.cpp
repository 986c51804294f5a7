// Every picture name the application's code asks for (every "….png" in src/) draws something,
// as the running application resolves it: the image files, then the icon table and the theme's
// drawings it installs at start-up; gesture pictures through the gesture list's own drawings.
// Only the pictures meant to show nothing, or to sit behind something else, may be empty.
#include "platform/ui/Image.h"
#include "player/overlay/GestureMap.h"
#include "screens/player/GestureIcons.h"
#include "screens/style/ReelcastIcons.h"
#include "support/PictureCheck.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

// Names meant as clear or background pictures: nothing to see of their own.
const QSet<QString> &clearOrBackground()
{
    static const QSet<QString> names{
        QStringLiteral("clear.png"),      // the loading bar's invisible thumb
        QStringLiteral("blank.png"),      // a row's empty picture, keeping its titles in line
        QStringLiteral("smallBlank.png"), // the same for a movie row
        // An optional replacement of the pressed group row's background: absent unless a theme
        // brings one, and the drawn background shows instead.
        QStringLiteral("GRMidPressed-override.png"),
        // Backgrounds behind a view's own content, each with a drawn stand-in where it is used.
        QStringLiteral("DoneButton.png"),        // the Done button's and the action bar's plate
        QStringLiteral("newsRowBackground.png"), // a news row's ground
    };
    return names;
}

QStringList namesInSources()
{
    QSet<QString> names;
    static const QRegularExpression literal(QStringLiteral(R"re("([A-Za-z0-9_+.-]+\.png)")re"));
    QDirIterator files(QStringLiteral(REELCAST_SOURCE_DIR), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = literal.globalMatch(text); match.hasNext();) {
            const QString name = match.next().captured(1);
            // "@2x" files are the same pictures for sharper screens; "-selected.png" alone is a
            // suffix put after another name.
            if (!name.contains(QLatin1Char('@')) && !name.startsWith(QLatin1Char('-')))
                names.insert(name);
        }
    }
    QStringList sorted(names.cbegin(), names.cend());
    sorted.sort();
    return sorted;
}

// The gesture list's picture for a gesture's icon name; null when it is no gesture's.
Image gesturePicture(const QString &name)
{
    for (int gesture = GestureMap::Tap; gesture <= GestureMap::ThreeFingerSwipeUp; ++gesture) {
        if (GestureMap::iconForGesture(gesture) == name)
            return GestureIcons::iconForGesture(gesture);
    }
    return Image();
}

} // namespace

class TestImageNames : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { ReelcastIcons::install(); }
    void cleanup() { ReelcastIcons::uninstall(); }

    void everyNameInTheCodeDrawsSomething()
    {
        const QStringList names = namesInSources();
        // The walk finds the names wherever they are written: the movie actions' pictures, the
        // overlay's, the gestures' and the player's TV backdrop among them.
        for (const char *expected : {"1242-pause.png", "703-download-selected.png", "704-compose.png", "909-tags.png",
                                     "999-contact-card-2.png", "PlayControl.png", "tap.png", "externalBackup.png"})
            QVERIFY2(names.contains(QLatin1String(expected)), expected);
        QStringList empty;
        for (const QString &name : names) {
            if (clearOrBackground().contains(name))
                continue;
            Image picture = Image::named(name);
            if (picture.isNull())
                picture = gesturePicture(name);
            if (!PictureCheck::drawsSomething(picture))
                empty.append(name);
        }
        QVERIFY2(empty.isEmpty(), qPrintable(QStringLiteral("draw nothing: ") + empty.join(QStringLiteral(", "))));
    }

    void theWalkCatchesANameThatDrawsNothing()
    {
        // What the walk would say of a name without a picture.
        QVERIFY(Image::named(QStringLiteral("no-such-picture.png")).isNull());
        QVERIFY(gesturePicture(QStringLiteral("no-such-picture.png")).isNull());
        QVERIFY(!PictureCheck::drawsSomething(Image()));
        QVERIFY(!PictureCheck::drawsSomething(Image::drawn(QSizeF(10, 10), [](QPainter &) {})));
    }
};

QTEST_MAIN(TestImageNames)
#include "tst_ImageNames.moc"
