/*
 * Tests QuellmoorCellStyler and the styling helpers against a ClassyTable shown in a 320x480
 * window. initTestCase writes two solid-colour PNGs, one for the row background and one for the
 * section header, into a temporary folder that becomes the image search path, and it turns
 * animations off; cleanupTestCase undoes both. init builds fresh stores, a fresh window and a
 * fresh table for every test. cleanup destroys the window, which owns the table, before the
 * stores. The tests check the table settings, the styling of rows and headers, a footer that
 * appears only when there are sections, disclosure colours found by rendering, and the helpers
 * used outside a table.
 */
#include "foundation/CT_CellController.h"
#include "foundation/CT_Section.h"
#include "foundation/ClassyTable.h"
#include "foundation/CustomColouredDisclosure.h"
#include "foundation/QuellmoorCellStyler.h"
#include "foundation/UITableViewStylingCategory.h"
#include "foundation/UIViewControllerStylingCategory.h"
#include "foundation/UIViewStylingCategory.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "support/SyncedStoresFixture.h"

#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// A failed QVERIFY here returns from the helper only, but the test is still marked as failed.
void writeImage(const QString &folder, const QString &name, QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QVERIFY(image.save(folder + QLatin1Char('/') + name));
}

// The colour most of the opaque pixels of a picture have.
QColor strokeColour(const QImage &image)
{
    // Only fully opaque pixels are counted, so antialiased edges do not vote. For a chevron drawn
    // mostly in black, black wins.
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() == 255)
                ++counts[pixel.rgb()];
        }
    }
    // On a tie the first colour met wins, and the hash decides which one that is.
    QRgb best = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    }
    // An image with no opaque pixel gives an invalid QColor.
    return most ? QColor(best) : QColor();
}

QImage render(QWidget *widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32);
    // Clearing to transparent first means unpainted areas have alpha 0, so strokeColour and the
    // leftmost-pixel scan both ignore them.
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

class QuellmoorCellStylerTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir art;
    std::unique_ptr<SyncedStoresFixture> stores;
    std::unique_ptr<QWidget> window;
    ClassyTable *table = nullptr;

private slots:
    void initTestCase()
    {
        Animations::setEnabled(false);
        writeImage(art.path(), QStringLiteral("tableRowBackground.png"), QSize(64, 44), QColor(40, 40, 60));
        writeImage(art.path(), QStringLiteral("tableHeader.png"), QSize(8, 21), QColor(90, 90, 90));
        Image::setSearchFolders({art.path()});
    }

    void cleanupTestCase()
    {
        Image::setSearchFolders({});
        Animations::setEnabled(true);
    }

    void init()
    {
        stores = std::make_unique<SyncedStoresFixture>();
        window = std::make_unique<QWidget>();
        window->resize(320, 480);
        // The window owns the table, so resetting the window in cleanup deletes the table as well.
        table = new ClassyTable(QRect(0, 0, 320, 480), TableView::Style::Plain, window.get());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanup()
    {
        window.reset();
        table = nullptr;
        stores.reset();
    }

    void stylesTheTable()
    {
        QuellmoorCellStyler::styleClassyTable(table);
        QVERIFY(std::dynamic_pointer_cast<QuellmoorCellStyler>(table->styler()));
        // Styling removes the separators and leaves the table's background colour unset.
        QCOMPARE(table->separatorStyle(), TableView::SeparatorStyle::None);
        QVERIFY(!table->backgroundColor().isValid());
    }

    void stylesRowsAndHeaders()
    {
        QuellmoorCellStyler::styleClassyTable(table);
        table->addSection(QStringLiteral("Movies"));
        auto row = CT_CellController::create();
        row->setTitle(QStringLiteral("a"));
        row->setSubtitle(QStringLiteral("b"));
        table->addRow(row);
        table->reloadData();
        TableViewCell *cell = table->cellForRowAtIndexPath(IndexPath(0, 0));
        auto *background = qobject_cast<ImageView *>(cell->backgroundView());
        QVERIFY(background);
        QVERIFY(background->image().isStretchable());
        // The row background is a stretchable image with a left cap inset of 30, and it fills the
        // whole cell.
        QCOMPARE(background->image().capInsets().left(), 30);
        QCOMPARE(background->geometry(), cell->rect());
        QCOMPARE(cell->textLabel()->textColor(), QColor(Qt::white));
        QCOMPARE(cell->detailTextLabel()->textColor(), QColor(Qt::white));
        QVERIFY(!cell->backgroundColor().isValid());
        QVERIFY(!cell->textLabel()->backgroundColor().isValid());

        // Titled sections get the image header at the table's default height.
        QCOMPARE(table->rectForHeaderInSection(0).height(), 21);
        QCOMPARE(table->ct_sections().constFirst()->sectionIndex(), 0);
        // Only a direct child of the viewport is searched for, and the next check makes sure this
        // is not the row background.
        auto *header = table->viewport()->findChild<ImageView *>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(header);
        QVERIFY(header != background);
        auto *label = header->findChild<Label *>();
        QVERIFY(label);
        // The title is shown with six leading spaces.
        QCOMPARE(label->text(), QStringLiteral("      Movies"));
        QCOMPARE(label->textColor(), QColor(Qt::white));
        QCOMPARE(label->font(), Fonts::boldSystemFont(12));
        QCOMPARE(label->lineBreakMode(), Label::LineBreakMode::TruncateHead);
        QCOMPARE(label->minimumScaleFactor(), 0.6);
        QVERIFY(label->adjustsFontSizeToFitWidth());
        QCOMPARE(label->backgroundColor().alpha(), 0);
        QCOMPARE(label->geometry(), header->rect());
    }

    void footerOnlyWithSections()
    {
        // The styler is built and set directly rather than through styleClassyTable, so only the
        // footer behaviour is under test.
        auto styler = std::make_shared<QuellmoorCellStyler>();
        auto *footer = new Label(QStringLiteral("footer"));
        footer->resize(320, 30);
        styler->setFooter(footer);
        table->setStyler(styler);
        table->reloadData();
        // With no sections the footer stays hidden. It appears once there is a section and goes
        // again when the contents are cleared.
        QVERIFY(!table->tableFooterView());
        table->addSection(QStringLiteral("one"));
        table->reloadData();
        QCOMPARE(table->tableFooterView(), static_cast<QWidget *>(footer));
        table->clearContents();
        table->reloadData();
        QVERIFY(!table->tableFooterView());
    }

    void disclosureColours_data()
    {
        QTest::addColumn<QColor>("accessory");
        QTest::addColumn<QColor>("highlighted");
        QTest::addColumn<bool>("highlight");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<QColor>("drawn");
        // An invalid accessory colour draws in black, and in white while highlighted. A colour of
        // its own is used instead, its own highlight colour wins while highlighted, and a tick
        // uses the accessory colour.
        QTest::newRow("black chevron") << QColor() << QColor() << false << false << QColor(Qt::black);
        QTest::newRow("white while highlighted") << QColor() << QColor() << true << false << QColor(Qt::white);
        QTest::newRow("own colour") << QColor(Qt::red) << QColor() << false << false << QColor(Qt::red);
        QTest::newRow("own highlight") << QColor(Qt::red) << QColor(Qt::green) << true << false << QColor(Qt::green);
        QTest::newRow("tick") << QColor(Qt::blue) << QColor() << false << true << QColor(Qt::blue);
    }

    void disclosureColours()
    {
        QFETCH(QColor, accessory);
        QFETCH(QColor, highlighted);
        QFETCH(bool, highlight);
        QFETCH(bool, tick);
        QFETCH(QColor, drawn);
        std::shared_ptr<CustomColouredDisclosure> disclosure = CustomColouredDisclosure::accessoryWithColor(accessory);
        QCOMPARE(disclosure->size(), QSize(15, 15));
        // An invalid colour is stored as black.
        QCOMPARE(disclosure->accessoryColor(), accessory.isValid() ? accessory : QColor(Qt::black));
        disclosure->setHighlightedColor(highlighted);
        disclosure->setCheck(tick);
        disclosure->setHighlighted(highlight);
        const QImage image = render(disclosure.get());
        QCOMPARE(strokeColour(image), drawn);
        // The chevron keeps to the right; the tick spans the top.
        int left = image.width();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).alpha() == 255)
                    left = std::min(left, x);
        // In the 15-wide image the chevron's leftmost opaque pixel lies at x 4 or beyond, while
        // the tick reaches left of x 8.
        QVERIFY(tick ? left < 8 : left >= 4);
    }

    void stylingOutsideTheTable()
    {
        std::unique_ptr<QWidget> header(UIViewStylingCategory::styledHeaderForText(QStringLiteral("Hello")));
        QCOMPARE(header->findChild<Label *>()->text(), QStringLiteral("      Hello"));
        std::unique_ptr<QWidget> tableHeader(UITableViewStylingCategory::styledHeaderForText(table, QStringLiteral("T")));
        QCOMPARE(tableHeader->findChild<Label *>()->text(), QStringLiteral("      T"));
        // A null controller is accepted, and the header gets the same six-space prefix as the
        // other helpers.
        std::unique_ptr<QWidget> screenHeader(UIViewControllerStylingCategory::styledHeaderForText(nullptr, QStringLiteral("S")));
        QCOMPARE(screenHeader->findChild<Label *>()->text(), QStringLiteral("      S"));

        TableViewCell cell(TableViewCell::Style::Default, QStringLiteral("x"));
        // Selection is switched off first, so finding Gray afterwards shows that
        // setReelcastBackground set it.
        cell.setSelectionStyle(TableViewCell::SelectionStyle::None);
        UITableViewStylingCategory::setReelcastBackground(table, &cell);
        QVERIFY(qobject_cast<ImageView *>(cell.backgroundView()));
        QCOMPARE(cell.textLabel()->textColor(), QColor(Qt::white));
        QCOMPARE(cell.selectionStyle(), TableViewCell::SelectionStyle::Gray);
    }
};

QTEST_MAIN(QuellmoorCellStylerTest)
#include "tst_QuellmoorCellStyler.moc"
