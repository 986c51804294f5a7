#include "fixtures/SampleHelper.h"
#include "foundation/CT_CellController.h"
#include "foundation/CT_Section.h"
#include "foundation/QSCloudDefaults.h"
#include "helperlink/CentralAccessFactory.h"
#include "helperlink/Remote.h"
#include "library/controller/LibraryFactories.h"
#include "library/movies/Directory.h"
#include "platform/ui/Animations.h"
#include "platform/ui/LazyPagedScrollView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"
#include "screens/BrowseViewController.h"
#include "screens/DirectoryView.h"
#include "support/SyncedStoresFixture.h"

#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

// "title: row, row" for every section of a page.
QStringList structure(DirectoryView *page)
{
    QStringList lines;
    for (const auto &section : page->ct_sections()) {
        QStringList rows;
        for (const auto &row : section->rows())
            rows << row->title();
        lines << section->title() + QStringLiteral(": ") + rows.join(QStringLiteral(", "));
    }
    return lines;
}

} // namespace

class tst_BrowseViewController : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        Animations::setEnabled(false);
        stores = std::make_unique<SyncedStoresFixture>();
        QSCloudDefaults::addDefault(true, QStringLiteral("QSSavePasswords"));
        CentralAccessFactory::resetForTesting();
        LibraryFactories::install();
        const QString root = folders.path() + QStringLiteral("/root");
        for (const QString &folder : {QStringLiteral("Films/Extras"), QStringLiteral("Music")})
            QVERIFY(QDir().mkpath(root + QLatin1Char('/') + folder));
        for (const QString &name : {QStringLiteral("Films/clip.mp4"), QStringLiteral("Films/other.mkv"),
                                    QStringLiteral("intro.mp4")}) {
            QFile touch(root + QLatin1Char('/') + name);
            QVERIFY(touch.open(QIODevice::WriteOnly));
        }
        SampleHelper::Options options;
        options.password = QStringLiteral("pw");
        options.rootFolder = root;
        options.jobsFolder = folders.path() + QStringLiteral("/jobs");
        helper = std::make_unique<SampleHelper>(options);
        QVERIFY(helper->start());
        remote = std::make_shared<Remote>();
        remote->setIsSavedRemote(true);
        remote->setHost(helper->baseUrl());
        CentralAccessFactory::sharedFactory().setPassword(QStringLiteral("pw"), remote->remoteId());
        CentralAccessFactory::sharedFactory().setCurrentRemote(remote);
        remote->setCurrentDir(helper->rootFolder(), false);
    }
    void cleanup()
    {
        window.reset();
        BrowseViewController::resetForTesting();
        LibraryFactories::uninstall();
        CentralAccessFactory::resetForTesting();
        remote.reset();
        helper.reset();
        stores.reset();
        Animations::setEnabled(true);
    }

    void walksFoldersAndGoesUp_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("upKey");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("phone, Backspace") << QSize(375, 667) << int(Qt::Key_Backspace) << int(Qt::NoModifier);
        QTest::newRow("tablet, Alt+Up") << QSize(1024, 768) << int(Qt::Key_Up) << int(Qt::AltModifier);
    }
    void walksFoldersAndGoesUp()
    {
        QFETCH(QSize, size);
        QFETCH(int, upKey);
        QFETCH(int, modifiers);
        show(size);
        const QString root = helper->rootFolder();
        // The top folder: its first entry alone under the path, then folders, then files.
        QTRY_COMPARE(structure(currentPage()),
                     (QStringList{root + QStringLiteral(": Up.."), QStringLiteral(": Films, Music"),
                                  QStringLiteral(": intro.mp4")}));
        screenshot(QStringLiteral("BrowseViewController"), size);

        tapRow(QStringLiteral("Films"));
        QTRY_COMPARE(remote->currentDir(), root + QStringLiteral("/Films"));
        QTRY_COMPARE(structure(currentPage()),
                     (QStringList{root + QStringLiteral("/Films: Up.."), QStringLiteral(": Extras"),
                                  QStringLiteral(": clip.mp4, other.mkv")}));
        const int deeper = page().stepScroller()->page();

        QTest::keyClick(currentPage(), Qt::Key(upKey), Qt::KeyboardModifiers(modifiers));
        stores->scheduler.advance(0);
        QTRY_COMPARE(remote->currentDir(), root);
        QTRY_VERIFY(page().stepScroller()->page() < deeper);
        QTRY_COMPARE(structure(currentPage()).first(), root + QStringLiteral(": Up.."));
    }

    void upRowGoesUpOneLevel()
    {
        remote->setCurrentDir(helper->rootFolder() + QStringLiteral("/Films"), false);
        show(QSize(375, 667));
        QTRY_COMPARE(structure(currentPage()).first(), helper->rootFolder() + QStringLiteral("/Films: Up.."));
        tapRow(QStringLiteral("Up.."));
        QTRY_COMPARE(remote->currentDir(), helper->rootFolder());
    }

    void storedOffsetsAreClamped_data()
    {
        QTest::addColumn<double>("stored");
        QTest::addColumn<bool>("bottom");
        QTest::newRow("never seen: top") << -1.0 << false;
        QTest::newRow("beyond the content: bottom") << 100000.0 << true;
    }
    void storedOffsetsAreClamped()
    {
        QFETCH(double, stored);
        QFETCH(bool, bottom);
        QDir rootDir(helper->rootFolder());
        for (int i = 0; i < 40; ++i) {
            QFile touch(rootDir.filePath(QStringLiteral("clip%1.mp4").arg(i)));
            QVERIFY(touch.open(QIODevice::WriteOnly));
        }
        DirectoryView::offsetDictionary().clear();
        if (stored >= 0)
            DirectoryView::offsetDictionary().insert(helper->rootFolder(), stored);
        show(QSize(375, 667));
        QTRY_VERIFY(structure(currentPage()).size() == 3);
        QTRY_VERIFY(currentPage()->verticalScrollBar()->maximum() > 0);
        if (bottom)
            QTRY_COMPARE(currentPage()->contentOffset(), currentPage()->verticalScrollBar()->maximum());
        else
            QCOMPARE(currentPage()->contentOffset(), 0);
    }

private:
    BrowseViewController &page() { return BrowseViewController::sharedInstance(); }
    DirectoryView *currentPage()
    {
        LazyPagedScrollView *scroller = page().stepScroller();
        return scroller ? qobject_cast<DirectoryView *>(scroller->viewForPage(scroller->page())) : nullptr;
    }
    void tapRow(const QString &title)
    {
        DirectoryView *table = currentPage();
        QVERIFY(table);
        for (int s = 0; s < table->ct_sections().size(); ++s) {
            const auto &rows = table->ct_sections().at(s)->rows();
            for (int r = 0; r < rows.size(); ++r) {
                if (rows.at(r)->title() != title)
                    continue;
                TableViewCell *cell = table->cellForRowAtIndexPath(IndexPath(s, r));
                QVERIFY(cell);
                QTest::mouseClick(cell, Qt::LeftButton, {}, cell->rect().center());
                // A tap acts on the next turn of the (fake) scheduler.
                stores->scheduler.advance(0);
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no row ") + title));
    }
    void show(const QSize &size)
    {
        window = std::make_unique<Window>();
        window->resize(size);
        window->setRootScreen(&page());
        window->makeKeyAndVisible();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void screenshot(const QString &name, const QSize &size)
    {
        const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QDir().mkpath(dir);
        const QString suffix = size.width() >= 768 ? QStringLiteral("-tablet.png") : QStringLiteral("-phone.png");
        QVERIFY(window->grab().save(dir + QLatin1Char('/') + name + suffix));
    }

    QTemporaryDir folders;
    std::unique_ptr<SyncedStoresFixture> stores;
    std::unique_ptr<SampleHelper> helper;
    std::shared_ptr<Remote> remote;
    std::unique_ptr<Window> window;
};

QTEST_MAIN(tst_BrowseViewController)
#include "tst_BrowseViewController.moc"
