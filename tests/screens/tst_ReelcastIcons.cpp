/*
 * Tests the drawn icons that ReelcastIcons hands out by name. A fixed list of names must be
 * present, and every listed name must give a non-null icon that is 9 to 24 wide and shows at least
 * one pixel. A sheet of all the icons is written out for a person to look at. Selected-state names
 * give the same pixels as their plain name, and unknown names give a null image. After install(),
 * Image::named finds the icons as well, but a file of the same name in a search folder takes
 * precedence.
 */
#include "platform/ui/Image.h"
#include "screens/style/ReelcastIcons.h"
#include "support/PictureCheck.h"
#include "support/ScreenshotWriter.h"

#include <QDir>
#include <QPainter>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// The icons the screens name, for an installation without the application's image files.
class TestReelcastIcons : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test slot. Undoing install() and clearing the search folders here keeps one
    // test's registration out of the next; installedTheyAreWhatNamedFinds relies on this for its
    // first check.
    void cleanup()
    {
        ReelcastIcons::uninstall();
        Image::setSearchFolders({});
    }

    void everyNameHasAPicture()
    {
        const QStringList names = ReelcastIcons::names();
        // Each of these names must be among names(); the failure message names the one that is
        // missing.
        for (const QString &name : {QStringLiteral("750-home.png"), QStringLiteral("qs_drive.png"),
                                    QStringLiteral("729-top-list.png"), QStringLiteral("715-globe.png"),
                                    QStringLiteral("207-dropbox.png"), QStringLiteral("folder.png"),
                                    QStringLiteral("movie.png"), QStringLiteral("computer.png"),
                                    QStringLiteral("computer_grey.png"), QStringLiteral("912-gears.png"),
                                    QStringLiteral("1241-play.png"), QStringLiteral("726-star.png"),
                                    QStringLiteral("730-envelope.png"), QStringLiteral("909-tags-small.png"),
                                    QStringLiteral("tag_plus.png"), QStringLiteral("AudioTrack.png")})
            QVERIFY2(names.contains(name), qPrintable(name));
        for (const QString &name : names) {
            const Image icon = ReelcastIcons::named(name);
            QVERIFY2(!icon.isNull(), qPrintable(name));
            // The width must be above 8 and at most 24, so a 24-wide icon passes and an 8-wide one
            // fails.
            QVERIFY2(icon.size().width() > 8 && icon.size().width() <= 24, qPrintable(name));
            // Something is drawn: not every pixel is clear.
            QVERIFY2(PictureCheck::drawsSomething(icon), qPrintable(name));
        }
    }

    void sheetOfEveryIconForAPersonToLookAt()
    {
        // Each icon with its name, on the grey rows' ground and on the blue rows' ground.
        const QStringList names = ReelcastIcons::names();
        const int rowHeight = 32;
        // Two icons share each row, so the row count rounds up: 17 names give (17 + 1) / 2 = 9
        // rows, 288 pixels high.
        QImage sheet(560, rowHeight * int((names.size() + 1) / 2), QImage::Format_ARGB32);
        sheet.fill(QColor(40, 41, 45));
        QPainter painter(&sheet);
        // Columns 280 to 559 get the blue ground, and the left half keeps the grey fill.
        painter.fillRect(QRect(280, 0, 280, sheet.height()), QColor(38, 56, 96));
        painter.setPen(Qt::white);
        for (int i = 0; i < names.size(); ++i) {
            // Icon i goes to column i % 2 and row i / 2. For example i = 5 lands at x = 280 + 6 =
            // 286 and y = 2 * 32 + 4 = 68.
            const QPoint at((i % 2) * 280 + 6, (i / 2) * rowHeight + 4);
            ReelcastIcons::named(names.at(i)).draw(painter, QRectF(at, QSizeF(24, 24)));
            // The text starts 32 right of the icon's left edge, 8 past its 24-wide box, with its
            // baseline 17 down.
            painter.drawText(at + QPoint(32, 17), names.at(i));
        }
        // The painter is ended before the save, so it no longer holds the image.
        painter.end();
        QVERIFY(sheet.save(QDir(ScreenshotWriter::folder()).filePath(QStringLiteral("ReelcastIcons-sheet.png"))));
    }

    void selectedNamesGiveTheSameIcon()
    {
        QCOMPARE(ReelcastIcons::named(QStringLiteral("724-info-selected.png")).pixels(),
                 ReelcastIcons::named(QStringLiteral("724-info.png")).pixels());
        // A name the set does not hold gives a null image rather than some default icon.
        QVERIFY(ReelcastIcons::named(QStringLiteral("no-such-picture.png")).isNull());
        // The grey computer is not the connected one.
        QVERIFY(ReelcastIcons::named(QStringLiteral("computer_grey.png")).pixels()
                != ReelcastIcons::named(QStringLiteral("computer.png")).pixels());
    }

    void installedTheyAreWhatNamedFinds()
    {
        // Before install() the generic lookup does not know the icons; this depends on cleanup()
        // having run after earlier tests.
        QVERIFY(Image::named(QStringLiteral("folder.png")).isNull());
        ReelcastIcons::install();
        const Image folder = Image::named(QStringLiteral("folder.png"));
        QVERIFY(!folder.isNull());
        // The found image keeps the name it was asked for.
        QCOMPARE(folder.name(), QStringLiteral("folder.png"));
        QVERIFY(Image::named(QStringLiteral("no-such-picture.png")).isNull());
        // A file of that name wins over the icon.
        QTemporaryDir dir;
        QImage red(10, 10, QImage::Format_ARGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(dir.filePath(QStringLiteral("folder.png"))));
        // The folder is set after install(), yet the 10x10 file is what comes back, not the drawn
        // icon of up to 24 wide.
        Image::setSearchFolders({dir.path()});
        QCOMPARE(Image::named(QStringLiteral("folder.png")).size(), QSizeF(10, 10));
        ReelcastIcons::uninstall();
        Image::setSearchFolders({});
        // With the icons uninstalled and no folders, the name resolves to nothing again.
        QVERIFY(Image::named(QStringLiteral("folder.png")).isNull());
    }
};

QTEST_MAIN(TestReelcastIcons)
#include "tst_ReelcastIcons.moc"
