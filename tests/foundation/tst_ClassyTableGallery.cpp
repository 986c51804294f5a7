// Renders a table with every kind of row into PNG files beside the test program, for a person to
// look at: plain, editing, styled and grouped.
#include "foundation/CT_CellController.h"
#include "foundation/CT_CheckboxCellController.h"
#include "foundation/ClassyTable.h"
#include "foundation/NSUserDefaultsQS.h"
#include "foundation/QSCloudDefaults.h"
#include "foundation/QuellmoorCellStyler.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "support/SyncedStoresFixture.h"

#include <QDir>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

using Row = std::shared_ptr<CT_CellController>;

void paintImage(const QString &path, QSize size, const std::function<void(QPainter &)> &paint)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The painter lives in its own scope so it finishes before the image is saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        paint(painter);
    }
    // Inside a helper, a failing QVERIFY returns from the helper only; the failure is still
    // recorded against the running test.
    QVERIFY(image.save(path));
}

// Art the layer does not have: a film and a star.
void makeArt(const QString &folder)
{
    paintImage(folder + "/film.png", QSize(30, 30), [](QPainter &p) {
        p.setBrush(QColor(230, 120, 20));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(2, 5, 26, 20), 3, 3);
        p.setBrush(Qt::white);
        // Four white holes, at x = 5, 11, 17 and 23, along the top of the orange body.
        for (int x = 5; x < 26; x += 6)
            p.drawRect(QRectF(x, 7, 3, 3));
    });
    paintImage(folder + "/star.png", QSize(22, 22), [](QPainter &p) {
        p.setBrush(QColor(250, 200, 0));
        p.setPen(Qt::NoPen);
        QPolygonF star;
        // Ten points, 36° apart from the top, alternating between an outer radius of 10 and an
        // inner one of 4.5 around (11, 11). y is subtracted because image rows grow downward.
        for (int i = 0; i < 10; ++i) {
            const double radius = i % 2 ? 4.5 : 10.0;
            const double angle = M_PI / 2 + i * M_PI / 5;
            star << QPointF(11 + radius * std::cos(angle), 11 - radius * std::sin(angle));
        }
        p.drawPolygon(star);
    });
}

Row row(const QString &title, const QString &subtitle = QString())
{
    Row made = CT_CellController::create();
    made->setTitle(title);
    made->setSubtitle(subtitle);
    return made;
}

void fill(ClassyTable *table)
{
    // The settings are written before the rows bind to them, so the switch and the checkmark draw
    // on and the synced checkmark draws off.
    NSUserDefaultsQS::setBool(true, QStringLiteral("gallerySwitch"));
    NSUserDefaultsQS::setBool(true, QStringLiteral("galleryCheck"));
    QSCloudDefaults::setBool(false, QStringLiteral("galleryCloud"));

    // Fifteen rows in the first section plus three check box rows make eighteen; gallery expects a
    // picture taller than eighteen 44-pixel rows.
    table->clearContents();
    table->addSection(QStringLiteral("Every kind of row"));
    table->addRow(row(QStringLiteral("Subtitle style"), QStringLiteral("the detail text below")));
    Row value1 = row(QStringLiteral("Value 1 style"), QStringLiteral("detail"));
    value1->setStyle(TableViewCell::Style::Value1);
    table->addRow(value1);
    Row value2 = row(QStringLiteral("Value 2"), QStringLiteral("detail on the right of a small title"));
    value2->setStyle(TableViewCell::Style::Value2);
    table->addRow(value2);
    Row image = row(QStringLiteral("Default style with an image"));
    image->setStyle(TableViewCell::Style::Default);
    image->setLeftImageName(QStringLiteral("film.png"));
    table->addRow(image);
    Row busy = row(QStringLiteral("Spinner on the left"), QStringLiteral("QSCellActivityImage"));
    busy->setLeftImageName(CT_CellController::ActivityImageName);
    table->addRow(busy);
    Row star = row(QStringLiteral("Image on the right"));
    star->setRightImageName(QStringLiteral("star.png"));
    table->addRow(star);
    Row spinning = row(QStringLiteral("Spinner on the right"));
    spinning->setRightImageName(CT_CellController::ActivityImageName);
    table->addRow(spinning);
    Row own = row(QStringLiteral("Own accessory view"));
    // The accessory is given as a function that builds the button.
    own->setAccessoryView([] {
        auto *button = new Button(QStringLiteral("Go"));
        button->resize(44, 28);
        button->setTitleColor(QColor(0, 122, 255));
        return button;
    });
    table->addRow(own);
    Row toggle = row(QStringLiteral("Switch bound to a setting"));
    toggle->setSwitchFromPref(QStringLiteral("gallerySwitch"));
    table->addRow(toggle);
    Row check = row(QStringLiteral("Checkmark from a setting"));
    check->setCheckboxFromPref(QStringLiteral("galleryCheck"));
    table->addRow(check);
    Row cloud = row(QStringLiteral("Synced checkmark (off)"));
    cloud->setCloudCheckboxFromPref(QStringLiteral("galleryCloud"));
    table->addRow(cloud);
    Row chevron = row(QStringLiteral("Disclosure indicator"));
    chevron->setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
    table->addRow(chevron);
    Row detail = row(QStringLiteral("Detail disclosure button"));
    detail->setAccessoryType(TableViewCell::AccessoryType::DetailDisclosureButton);
    table->addRow(detail);
    Row coloured = row(QStringLiteral("Coloured chevron"));
    coloured->setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
    coloured->setDisclosureColor(QColor(230, 120, 20));
    table->addRow(coloured);
    Row deletable = row(QStringLiteral("Deletable, dims while editing"));
    deletable->setEditingStyle(TableView::EditingStyle::Delete);
    deletable->setEditingStyleAdditions(1);
    deletable->setTitleColour(QColor(160, 0, 0));
    table->addRow(deletable);

    table->addSection(QStringLiteral("Check box rows"));
    for (int i = 0; i < 3; ++i) {
        auto box = CT_CheckboxCellController::create();
        box->setTitle(QStringLiteral("Check box row %1").arg(i + 1));
        // Only the middle check box row starts selected.
        box->setSelected(i == 1);
        table->addRow(box);
    }
    table->reloadData();
}

} // namespace

class ClassyTableGalleryTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir art;
    std::unique_ptr<SyncedStoresFixture> stores;

    // The window is on the stack and the table is its child, so both go when grab returns. An
    // empty path means the window never showed or the save failed, and gallery fails on that.
    QString grab(TableView::Style style, bool styled, bool editing, const QString &name)
    {
        QWidget window;
        window.resize(360, 900);
        auto *table = new ClassyTable(window.rect(), style, &window);
        if (styled) {
            QuellmoorCellStyler::styleClassyTable(table);
            window.setStyleSheet(QStringLiteral("background: rgb(20, 22, 30);"));
        }
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return QString();
        fill(table);
        // Tall enough for every row.
        window.resize(360, int(table->contentHeight()) + 2);
        table->resize(window.size());
        QCoreApplication::processEvents();
        // Editing is turned on after layout; with animations off it draws at once.
        if (editing)
            table->setEditing(true);
        // The file goes next to the test program so a person can find it.
        const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(name);
        const QPixmap picture = window.grab();
        return picture.save(path) ? path : QString();
    }

private slots:
    void initTestCase()
    {
        Animations::setEnabled(false);
        // The art lives in a temporary folder kept for the whole class. Adding it to the image
        // search folders is what lets "film.png" and "star.png" resolve.
        makeArt(art.path());
        Image::setSearchFolders({art.path()});
        stores = std::make_unique<SyncedStoresFixture>();
    }

    void cleanupTestCase()
    {
        stores.reset();
        // The search folders are cleared before the temporary folder disappears with the test
        // object.
        Image::setSearchFolders({});
        Animations::setEnabled(true);
    }

    void gallery_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("styled");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("file");
        // Style is stored as an integer and cast back in gallery: 0 for plain, 1 for grouped.
        QTest::newRow("plain") << 0 << false << false << "gallery-table.png";
        QTest::newRow("editing") << 0 << false << true << "gallery-table-editing.png";
        QTest::newRow("styled") << 0 << true << false << "gallery-table-styled.png";
        QTest::newRow("grouped") << 1 << false << false << "gallery-table-grouped.png";
    }

    void gallery()
    {
        QFETCH(int, style);
        QFETCH(bool, styled);
        QFETCH(bool, editing);
        QFETCH(QString, file);
        const QString path = grab(TableView::Style(style), styled, editing, file);
        QVERIFY(!path.isEmpty());
        const QImage image(path);
        // 18 × 44 = 792, so the picture must be taller than eighteen default-height rows.
        QVERIFY(image.height() > 18 * 44);
        // Something was drawn: the picture is not one flat colour.
        QSet<QRgb> colours;
        // Every seventh pixel in each direction is sampled; more than twenty distinct colours rule
        // out a blank grab.
        for (int y = 0; y < image.height(); y += 7)
            for (int x = 0; x < image.width(); x += 7)
                colours.insert(image.pixel(x, y));
        QVERIFY(colours.size() > 20);
        qInfo("gallery written to %s", qPrintable(path));
    }
};

QTEST_MAIN(ClassyTableGalleryTest)
#include "tst_ClassyTableGallery.moc"
