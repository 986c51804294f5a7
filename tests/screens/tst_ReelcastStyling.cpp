/*
 * Checks the application's styling helpers on real widgets. It covers theme pictures from
 * ReelcastImages, the global bar appearance, styled text fields, buttons and check boxes. It also
 * covers the blue, grey, grouped and gesture table stylers with their cells, headers, index strip
 * and footers. Tests that need a table call makeTable, which builds a shown window holding one
 * ClassyTable. init gives each test fresh SyncedStoresFixture stores, and cleanup destroys the
 * window and resets the shared state a test may change: search folders and the NavigationBar,
 * Toolbar and TabBar appearances. Animations stay off for the whole run, and the last test writes
 * screenshots of the looks.
 */
#include "foundation/CT_CellController.h"
#include "foundation/CheckBox.h"
#include "foundation/ClassyTable.h"
#include "foundation/CustomColouredDisclosure.h"
#include "foundation/InsetLabel.h"
#include "foundation/QSInsetTextField.h"
#include "foundation/RoundCornerView.h"
#include "foundation/UIFontQS.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TableViewSearchBar.h"
#include "platform/ui/TableViewSectionIndex.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/View.h"
#include "screens/style/CheckBoxReelcastStyling.h"
#include "screens/style/GestureCellStyler.h"
#include "screens/style/GroupCellController.h"
#include "screens/style/GroupStyler.h"
#include "screens/style/GroupTableViewCell.h"
#include "screens/style/QSInsetTextFieldReelcastStyling.h"
#include "screens/style/QuellmoorBlueCellStyler.h"
#include "screens/style/QuellmoorGreyCellStyler.h"
#include "screens/style/ReelcastCellController.h"
#include "screens/style/ReelcastImages.h"
#include "screens/style/UIButtonReelcastStyling.h"
#include "screens/style/UIColorReelcast2Styling.h"
#include "screens/style/UINavigationBarReelcastStyling.h"
#include "screens/style/UITableViewReelcastStyling.h"
#include "screens/style/UIViewReelcastStyling.h"
#include "support/ScreenshotWriter.h"
#include "support/SyncedStoresFixture.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

namespace {

QColor blue()
{
    // The theme's blue, which the styled widgets below are expected to carry as tint, text, border
    // or index colour.
    return UIColorReelcast2Styling::blueReelcast();
}

QImage render(QWidget *widget)
{
    // The image starts fully transparent, so any pixel the widget leaves undrawn reads as alpha 0.
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Without DrawWindowBackground, Qt paints a widget's window brush only when the widget fills
    // its background itself; backgroundsArePatterns checks autoFillBackground before relying on
    // this.
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QImage patternOf(const QWidget *widget)
{
    // This is the texture of the Window brush, and it is a null QImage when that brush has no
    // texture, so comparing it with a tile proves the pattern was set.
    return widget->palette().brush(QPalette::Window).textureImage();
}

// The labels of a table's headers, by text.
Label *headerLabel(ClassyTable *table, const QString &text)
{
    const auto labels = table->viewport()->findChildren<Label *>();
    for (Label *label : labels) {
        // A label whose parent's parent is a TableViewCell belongs to a row and is skipped, so a
        // row titled like a section is not taken for its header. The first match wins.
        if (label->text() == text && !qobject_cast<TableViewCell *>(label->parentWidget()->parentWidget()))
            return label;
    }
    return nullptr;
}

std::shared_ptr<CT_CellController> titled(std::shared_ptr<CT_CellController> row, const QString &title)
{
    // The same row is returned after its title is set, so a copy can be titled and added to a
    // table in one expression.
    row->setTitle(title);
    return row;
}

} // namespace

// The application's looks on real widgets: theme pictures, appearance, ready-made controls and the
// blue, grey, grouped and gesture table looks.
class TestReelcastStyling : public QObject
{
    Q_OBJECT

private:
    // Recreated in init() and destroyed in cleanup(), so each test works against fresh stores.
    std::unique_ptr<SyncedStoresFixture> stores;
    std::unique_ptr<QWidget> window;
    // Owned through window's widget tree, so it is valid only while window lives; cleanup() clears
    // it right after the window is destroyed.
    ClassyTable *table = nullptr;

    void makeTable(TableView::Style style, const QSize &size = QSize(320, 480))
    {
        // Any earlier window, and the table in it, is destroyed here before the new one is made.
        window = std::make_unique<QWidget>();
        window->resize(size);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // The zero-margin layout makes the table fill the window, so it keeps the given size,
        // 320x480 unless stated.
        table = new ClassyTable(QRect(QPoint(), size), style, window.get());
        layout->addWidget(table);
        window->show();
        // Waiting for exposure gives cells real geometry, so tests can read positions and send
        // mouse presses to them.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    GroupTableViewCell *groupCell(int section, int row)
    {
        // Null when no cell is shown at that path or the cell is not a GroupTableViewCell; callers
        // check with QVERIFY.
        return dynamic_cast<GroupTableViewCell *>(table->cellForRowAtIndexPath(IndexPath(section, row)));
    }

private slots:
    void initTestCase()
    {
        // Switched off for every test in this class and turned back on only in cleanupTestCase.
        Animations::setEnabled(false);
    }

    void cleanupTestCase()
    {
        Animations::setEnabled(true);
    }

    void init()
    {
        stores = std::make_unique<SyncedStoresFixture>();
    }

    void cleanup()
    {
        // The window goes first, then the raw table pointer it owned, then the stores.
        window.reset();
        table = nullptr;
        stores.reset();
        Image::setSearchFolders({});
        // Assigning {} through the returned reference resets each appearance that styleReelcast
        // may have set, so later bars start unstyled.
        NavigationBar::appearance() = {};
        Toolbar::appearance() = {};
        TabBar::appearance() = {};
    }

    void themePicturesAreDrawnAndNamed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        // Each row gives a picture name and the pixel size its drawn version must have.
        QTest::newRow("navigation bar") << "NavbarBackground7.png" << QSize(21, 44);
        QTest::newRow("toolbar") << "ToolBackground.png" << QSize(1, 44);
        QTest::newRow("linen") << "linen_pattern.png" << QSize(64, 64);
        // Given without .png, this checks that the lookup accepts the bare name and that name()
        // keeps it exactly as asked.
        QTest::newRow("blue noise without extension") << "blue_noise" << QSize(64, 64);
        QTest::newRow("blue bar 7") << "blue_navbar7.png" << QSize(41, 44);
        QTest::newRow("blue bar 6") << "blue_navbar6.png" << QSize(41, 44);
        QTest::newRow("blue button") << "blue_button2.png" << QSize(61, 34);
        QTest::newRow("blue button pressed") << "blue_button2_pressed.png" << QSize(61, 34);
        QTest::newRow("grey button") << "GreyButton.png" << QSize(61, 34);
        QTest::newRow("grey button pressed") << "GreyButtonPressed.png" << QSize(61, 34);
        QTest::newRow("check box") << "blue_checkbox.png" << QSize(26, 27);
        QTest::newRow("check box ticked") << "blue_checkbox_selected.png" << QSize(26, 27);
        QTest::newRow("dark row") << "darkBackground.png" << QSize(1, 9);
        QTest::newRow("watched part of a row") << "lightBackground.png" << QSize(1, 9);
        QTest::newRow("search field") << "searchBackground.png" << QSize(41, 30);
        QTest::newRow("blue header") << "blue_header.png" << QSize(320, 34);
        QTest::newRow("grey header") << "greyHeader.png" << QSize(4, 34);
        QTest::newRow("group sides") << "GROuter.png" << QSize(51, 10);
        QTest::newRow("group top") << "GRTop.png" << QSize(51, 7);
        QTest::newRow("group bottom") << "GRBottom.png" << QSize(51, 7);
        QTest::newRow("group plate") << "GRMid.png" << QSize(1, 44);
        QTest::newRow("group pressed") << "GRMidPressed.png" << QSize(1, 44);
        QTest::newRow("group disabled") << "GRMidPattern.png" << QSize(8, 8);
        QTest::newRow("TV backdrop") << "externalBackup.png" << QSize(1024, 768);
        QTest::newRow("add button") << "add-movie.png" << QSize(52, 34);
        QTest::newRow("add button pressed") << "add-movie-selected.png" << QSize(52, 34);
        QTest::newRow("unwatched dot") << "blueDot.png" << QSize(8, 8);
        QTest::newRow("application icon") << "AppIcon.png" << QSize(57, 57);
        QTest::newRow("application icon, bar") << "icon-57.png" << QSize(57, 57);
        QTest::newRow("progress groove") << "progressBack.png" << QSize(9, 9);
        QTest::newRow("progress bar") << "progressBlue.png" << QSize(1, 9);
        QTest::newRow("action bar separator") << "actionSegmentSeparator.png" << QSize(1, 37);
    }

    void themePicturesAreDrawnAndNamed()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        const Image image = ReelcastImages::named(name);
        QVERIFY(!image.isNull());
        // size() is a QSizeF, so it is rounded to whole pixels before comparing.
        QCOMPARE(image.size().toSize(), size);
        QCOMPARE(image.name(), name);
        // Not a blank: some pixel shows.
        bool painted = false;
        // The scan stops at the first pixel with non-zero alpha; a wholly transparent picture
        // leaves painted false.
        for (int y = 0; y < image.pixels().height() && !painted; ++y)
            for (int x = 0; x < image.pixels().width() && !painted; ++x)
                painted = qAlpha(image.pixels().pixel(x, y)) > 0;
        QVERIFY(painted);
    }

    void picturesOfTheImagesWinAndUnknownNamesAreNull()
    {
        QTemporaryDir art;
        QImage own(5, 5, QImage::Format_ARGB32);
        own.fill(Qt::red);
        // A 5x5 file named like a drawn 51x7 picture is put in a search folder.
        QVERIFY(own.save(art.filePath(QStringLiteral("GRTop.png"))));
        Image::setSearchFolders({art.path()});
        // The file in the search folder wins, so the result is 5x5 rather than the drawn size.
        QCOMPARE(ReelcastImages::named(QStringLiteral("GRTop.png")).size().toSize(), QSize(5, 5));
        QVERIFY(ReelcastImages::named(QStringLiteral("no-such-picture.png")).isNull());
        // The count of drawn pictures must be exactly 41, so adding or dropping one means changing
        // this number.
        QCOMPARE(ReelcastImages::drawnNames().size(), 41);
    }

    void appearanceAppliesToBarsMadeAfterIt()
    {
        NavigationBar before;
        UIViewReelcastStyling::styleReelcast();
        NavigationBar bar;
        QCOMPARE(bar.backgroundImage().name(), QStringLiteral("NavbarBackground7.png"));
        // Caps of 10 on the left and right, none on the top or bottom.
        QCOMPARE(bar.backgroundImage().capInsets(), QMargins(10, 0, 10, 0));
        QCOMPARE(bar.tintColor(), blue());
        QVERIFY(before.backgroundImage().isNull());
        TabBar tabs;
        QCOMPARE(tabs.barStyle(), 1);
        QCOMPARE(tabs.tintColor(), blue());
        Toolbar tools;
        QCOMPARE(tools.backgroundImage().name(), QStringLiteral("ToolBackground.png"));
        // Stretchable with no caps at all, so the whole picture stretches.
        QVERIFY(tools.backgroundImage().isStretchable());
        QCOMPARE(tools.backgroundImage().capInsets(), QMargins());
        // The toolbar paints its picture, not its tint.
        tools.resize(200, 44);
        const QImage drawn = render(&tools);
        // The toolbar picture is 1 wide and 44 high, so stretched to 200 wide, any column shows
        // that single column. Row 22 of the bar therefore matches pixel (0, 22) of the picture.
        QCOMPARE(drawn.pixelColor(100, 22), ReelcastImages::named(QStringLiteral("ToolBackground.png")).pixels().pixelColor(0, 22));
    }

    void backgroundsArePatterns_data()
    {
        QTest::addColumn<bool>("blueLook");
        QTest::addColumn<QString>("picture");
        QTest::newRow("linen") << false << "linen_pattern.png";
        QTest::newRow("blue noise") << true << "blue_noise";
    }

    void backgroundsArePatterns()
    {
        QFETCH(bool, blueLook);
        QFETCH(QString, picture);
        View view;
        view.resize(200, 200);
        // The data row chooses between the blue-noise and the linen backgrounds.
        if (blueLook)
            UIViewReelcastStyling::qsSetBlueBackground(&view);
        else
            UIViewReelcastStyling::qsSetBackground(&view);
        // Required for render() below to draw the window brush at all.
        QVERIFY(view.autoFillBackground());
        const QImage tile = ReelcastImages::named(picture).pixels();
        QCOMPARE(patternOf(&view), tile);
        // Tiled: the pixel 64 points further on is the same as the first.
        const QImage drawn = render(&view);
        // 70 is 6 plus the tile's width of 64, so the two pixels are the same point in
        // neighbouring tiles.
        QCOMPARE(drawn.pixel(70, 5), drawn.pixel(6, 5));
        // The view's origin is the tile's origin, so the first tile matches the tile image pixel
        // for pixel.
        QCOMPARE(drawn.pixel(6, 5), tile.pixel(6, 5));
    }

    void blueNavigationBar()
    {
        NavigationBar bar;
        UINavigationBarReelcastStyling::styleBlue(&bar);
        QCOMPARE(bar.backgroundImage().name(), QStringLiteral("blue_navbar7.png"));
        // A left cap of 20 on the 41-wide picture, and no top cap.
        QCOMPARE(bar.backgroundImage().capInsets().left(), 20);
        QCOMPARE(bar.backgroundImage().capInsets().top(), 0);
        QCOMPARE(bar.tintColor(), QColor(Qt::white));
    }

    void tableIndexIsBlue()
    {
        makeTable(TableView::Style::Plain);
        // Only the section index colour is checked here; rows and headers are left alone.
        UITableViewReelcastStyling::styleIndex(table);
        QCOMPARE(table->sectionIndex()->titleColor(), blue());
    }

    void blueIndexStripAndTracking()
    {
        makeTable(TableView::Style::Plain);
        // The blue styler sets the index strip's title, strip and tracking colours that the
        // standalone strip copies below.
        QuellmoorBlueCellStyler::styleClassyTable(table);
        // A strip of its own with the table's colours, drawn and pressed on its own.
        auto owned = std::make_unique<TableViewSectionIndex>();
        TableViewSectionIndex *index = owned.get();
        // Copying the three colours from the styled table lets the strip be shown, drawn and
        // pressed outside the table.
        index->setTitleColor(table->sectionIndex()->titleColor());
        index->setStripColor(table->sectionIndex()->stripColor());
        index->setTrackingColor(table->sectionIndex()->trackingColor());
        index->setTitles({QStringLiteral("A"), QStringLiteral("B")});
        index->resize(18, 200);
        index->show();
        QVERIFY(QTest::qWaitForWindowExposed(index));
        // Pixel (1, 2) lies on the strip away from the titles, so it shows the strip's own fill.
        auto fillAt = [index] { return render(index).pixelColor(1, 2); };
        // White at 0.2 over nothing, then white at 0.5 while the pointer is down on it.
        QCOMPARE(fillAt().alpha(), qRound(0.2 * 255));
        // The press lands at the middle of the 18x200 strip.
        QTest::mousePress(index, Qt::LeftButton, {}, QPoint(9, 100));
        QVERIFY(index->isTracking());
        QCOMPARE(fillAt().alpha(), qRound(0.5 * 255));
        QTest::mouseRelease(index, Qt::LeftButton, {}, QPoint(9, 100));
        // Releasing ends tracking, and the fill returns to the resting alpha.
        QCOMPARE(fillAt().alpha(), qRound(0.2 * 255));
    }

    void insetTextField()
    {
        QSInsetTextField field;
        field.resize(200, 31);
        field.setPlaceholder(QStringLiteral("Name"));
        QSInsetTextFieldReelcastStyling::styleReelcast(&field);
        // A middle grey, one third in each channel.
        QCOMPARE(field.backgroundColor(), QColor::fromRgbF(1.0f / 3, 1.0f / 3, 1.0f / 3));
        QCOMPARE(field.borderWidth(), 1.0);
        QCOMPARE(field.borderColor(), blue());
        QCOMPARE(field.cornerRadius(), 2.0);
        // With the platform border off, the 1-point blue border and 2-point corner radius set
        // above are what show.
        QCOMPARE(field.borderStyle(), TextField::BorderStyle::None);
        QCOMPARE(field.tintColor(), blue());
        QCOMPARE(field.textColor(), blue());
        QCOMPARE(field.edgeInsets(), QMargins(10, 0, 10, 0));
        // The text uses the same text style 2 that the table headers and grouped rows use.
        QCOMPARE(field.lineEdit()->font(), UIFontQS::qsPreferredFontForTextStyle(2));
        QVERIFY(field.lineEdit()->isClearButtonEnabled());
        // The placeholder is a lighter grey, two thirds in each channel.
        QCOMPARE(field.lineEdit()->palette().color(QPalette::PlaceholderText), QColor::fromRgbF(2.0f / 3, 2.0f / 3, 2.0f / 3));
        // The text starts 10 points in.
        QVERIFY(field.lineEdit()->geometry().left() >= 10);
    }

    void readyMadeButtons_data()
    {
        QTest::addColumn<bool>("grey");
        QTest::addColumn<QString>("normal");
        QTest::addColumn<QString>("pressed");
        QTest::addColumn<QColor>("title");
        QTest::addColumn<QColor>("pressedTitle");
        QTest::newRow("blue") << false << "blue_button2.png" << "blue_button2_pressed.png" << QColor(Qt::white)
                              << QColor(Qt::white);
        // The grey button has a blue title at rest and a white one when pressed; the blue button
        // is white in both states.
        QTest::newRow("grey") << true << "GreyButton.png" << "GreyButtonPressed.png" << blue() << QColor(Qt::white);
    }

    void readyMadeButtons()
    {
        QFETCH(bool, grey);
        QFETCH(QString, normal);
        QFETCH(QString, pressed);
        QFETCH(QColor, title);
        QFETCH(QColor, pressedTitle);
        // The factories return raw pointers; unique_ptr takes ownership so the button is deleted
        // at the end of the test.
        std::unique_ptr<Button> button(grey ? UIButtonReelcastStyling::flexibleGreyButton()
                                            : UIButtonReelcastStyling::flexibleBlueButton());
        // The button's starting size equals its picture's size, 61x34.
        QCOMPARE(button->size(), QSize(61, 34));
        QCOMPARE(button->backgroundImage(Control::Normal).name(), normal);
        QCOMPARE(button->backgroundImage(Control::Highlighted).name(), pressed);
        // Caps of 30 on the left and 10 on the top of the 61x34 picture, for both the normal and
        // the pressed states.
        QCOMPARE(button->backgroundImage(Control::Normal).capInsets().left(), 30);
        QCOMPARE(button->backgroundImage(Control::Normal).capInsets().top(), 10);
        QCOMPARE(button->backgroundImage(Control::Highlighted).capInsets().left(), 30);
        QCOMPARE(button->titleColor(Control::Normal), title);
        // Fitted for translations.
        QCOMPARE(button->contentEdgeInsets(), QMargins(10, 7, 10, 7));

        // Pressing it with the mouse shows the pressed picture.
        button->setTitle(QStringLiteral("Watch"));
        // At 160 wide the button is wider than its 61-wide picture, so the caps are what keep its
        // ends unstretched.
        button->resize(160, 34);
        button->show();
        QVERIFY(QTest::qWaitForWindowExposed(button.get()));
        // The press lands at the centre of the 160x34 button and is held while the current picture
        // and title colour are read.
        QTest::mousePress(button.get(), Qt::LeftButton, {}, QPoint(80, 17));
        QCOMPARE(button->currentBackgroundImage().name(), pressed);
        QCOMPARE(button->currentTitleColor(), pressedTitle);
        QTest::mouseRelease(button.get(), Qt::LeftButton, {}, QPoint(80, 17));
        // Releasing inside the button returns it to the normal picture and title colour.
        QCOMPARE(button->currentBackgroundImage().name(), normal);
        QCOMPARE(button->currentTitleColor(), title);
    }

    void blueCheckbox()
    {
        std::shared_ptr<CheckBox> box = CheckBoxReelcastStyling::blueCheckbox();
        // The check box starts at its picture's size, 26x27.
        QCOMPARE(box->size(), QSize(26, 27));
        QCOMPARE(box->backgroundImage(Control::Normal).name(), QStringLiteral("blue_checkbox.png"));
        QCOMPARE(box->backgroundImage(Control::Selected).name(), QStringLiteral("blue_checkbox_selected.png"));
    }

    void blueAndGreyTables_data()
    {
        QTest::addColumn<bool>("grey");
        QTest::addColumn<QString>("rowPicture");
        QTest::addColumn<QMargins>("rowCaps");
        QTest::addColumn<QColor>("detailColour");
        QTest::addColumn<QColor>("indexColour");
        QTest::addColumn<QColor>("headerText");
        // Only left and top of rowCaps are compared below; the blue row has a left cap of 30.
        QTest::newRow("blue") << false << "tableRowBackground.png" << QMargins(30, 0, 30 - 1, 0)
                              << QColor(Qt::white) << blue() << QColor(Qt::white);
        // An invalid colour here means the detail colour is not checked, and that the grey look
        // sets no index title, strip or tracking colour.
        QTest::newRow("grey") << true << "darkBackground.png" << QMargins(0, 4, 0, 4) << QColor() << QColor()
                              << blue();
    }

    void blueAndGreyTables()
    {
        QFETCH(bool, grey);
        QFETCH(QString, rowPicture);
        QFETCH(QMargins, rowCaps);
        QFETCH(QColor, detailColour);
        QFETCH(QColor, indexColour);
        QFETCH(QColor, headerText);
        makeTable(TableView::Style::Plain);
        if (grey)
            QuellmoorGreyCellStyler::styleClassyTable(table);
        else
            QuellmoorBlueCellStyler::styleClassyTable(table);
        // Both looks drop separators and leave the table background colour unset, so the column's
        // pattern shows through.
        QCOMPARE(table->separatorStyle(), TableView::SeparatorStyle::None);
        QVERIFY(!table->backgroundColor().isValid());
        QCOMPARE(table->defaultHeaderHeight(), 34.0);
        QCOMPARE(table->sectionIndex()->titleColor(), indexColour);
        QCOMPARE(table->sectionIndex()->stripColor(), grey ? QColor() : QColor::fromRgbF(1, 1, 1, 0.2f));
        QCOMPARE(table->sectionIndex()->trackingColor(), grey ? QColor() : QColor::fromRgbF(1, 1, 1, 0.5f));

        // The title is far wider than 320, so the header's truncation and font scaling settings
        // come into play.
        table->addSection(QStringLiteral("A rather long section title that cannot fit the header at all"));
        auto row = CT_CellController::create();
        row->setTitle(QStringLiteral("Title"));
        row->setSubtitle(QStringLiteral("Detail"));
        table->addRow(row);
        // The rows are not laid out as cells until this reload, so cellForRowAtIndexPath would
        // find nothing before it.
        table->reloadData();
        TableViewCell *cell = table->cellForRowAtIndexPath(IndexPath(0, 0));
        QVERIFY(cell);
        // qobject_cast gives null when the background is not an ImageView, which the next check
        // catches.
        auto *background = qobject_cast<ImageView *>(cell->backgroundView());
        QVERIFY(background);
        QCOMPARE(background->image().name(), rowPicture);
        QCOMPARE(background->image().capInsets().left(), rowCaps.left());
        QCOMPARE(background->image().capInsets().top(), rowCaps.top());
        QCOMPARE(cell->textLabel()->textColor(), QColor(Qt::white));
        if (detailColour.isValid())
            QCOMPARE(cell->detailTextLabel()->textColor(), detailColour);
        // The cell and its labels have no background colour of their own, so the row picture shows
        // behind the text.
        QVERIFY(!cell->backgroundColor().isValid());
        QVERIFY(!cell->textLabel()->backgroundColor().isValid());
        QVERIFY(!cell->detailTextLabel()->backgroundColor().isValid());

        Label *header = headerLabel(table, QStringLiteral("A rather long section title that cannot fit the header at all"));
        QVERIFY(header);
        QCOMPARE(header->textColor(), headerText);
        QCOMPARE(header->font(), UIFontQS::qsPreferredFontForTextStyle(2));
        // Text is cut at its start and may shrink to 60% of the font size before it is cut.
        QCOMPARE(header->lineBreakMode(), Label::LineBreakMode::TruncateHead);
        QCOMPARE(header->minimumScaleFactor(), 0.6);
        QVERIFY(header->adjustsFontSizeToFitWidth());
        // The header is as tall as the default header height of 34 set above.
        QCOMPARE(table->rectForHeaderInSection(0).height(), 34);
        if (grey) {
            // The grey header is itself an InsetLabel with a tiled background, while the blue
            // header's label sits inside an ImageView holding the header picture.
            auto *inset = qobject_cast<InsetLabel *>(header);
            QVERIFY(inset);
            QCOMPARE(inset->edgeInsets(), QMargins(14, 0, 14, 0));
            QCOMPARE(inset->numberOfLines(), 1);
            QCOMPARE(patternOf(inset), ReelcastImages::named(QStringLiteral("greyHeader.png")).pixels());
            // The grey label spans the whole header width.
            QCOMPARE(inset->width(), table->rectForHeaderInSection(0).width());
            // grab() draws the label's background, so the drawn pixel at (2, 2) must be the
            // pattern's own pixel at (2, 2).
            QCOMPARE(inset->grab().toImage().pixelColor(2, 2), patternOf(inset).pixelColor(2, 2));
        } else {
            auto *picture = qobject_cast<ImageView *>(header->parentWidget());
            QVERIFY(picture);
            QCOMPARE(picture->image().name(), QStringLiteral("blue_header.png"));
            // Inset 10 points each side, following the header's size.
            QCOMPARE(header->geometry(), picture->rect().adjusted(10, 0, -10, 0));
        }
    }

    void footersComeAndGoWithSections_data()
    {
        QTest::addColumn<bool>("grey");
        QTest::newRow("blue") << false;
        QTest::newRow("grey") << true;
    }

    void footersComeAndGoWithSections()
    {
        QFETCH(bool, grey);
        makeTable(TableView::Style::Plain);
        // The footer is made without a parent; the styler returned by styleClassyTable is given it
        // below.
        auto *footer = new Label(QStringLiteral("footer"));
        footer->resize(320, 30);
        if (grey)
            QuellmoorGreyCellStyler::styleClassyTable(table)->setFooter(footer);
        else
            QuellmoorBlueCellStyler::styleClassyTable(table)->setFooter(footer);
        table->reloadData();
        // With no sections the footer is not installed, even after a reload.
        QVERIFY(!table->tableFooterView());
        table->addSection(QStringLiteral("one"));
        table->reloadData();
        // Once a section exists, the reload installs the very footer given to the styler.
        QCOMPARE(table->tableFooterView(), static_cast<QWidget *>(footer));
        table->clearContents();
        table->reloadData();
        // Clearing the contents and reloading takes the footer away again, and the next section
        // brings it back.
        QVERIFY(!table->tableFooterView());
        table->addSection(QStringLiteral("again"));
        table->reloadData();
        QCOMPARE(table->tableFooterView(), static_cast<QWidget *>(footer));
    }

    void greyKeepsAReusedCellsBackground()
    {
        makeTable(TableView::Style::Plain);
        // The styler is kept so styleAfterCreate can be called on the cell directly below.
        auto styler = QuellmoorGreyCellStyler::styleClassyTable(table);
        table->addSection(QString());
        auto row = CT_CellController::create();
        row->setTitle(QStringLiteral("first"));
        table->addRow(row);
        table->reloadData();
        TableViewCell *cell = table->cellForRowAtIndexPath(IndexPath(0, 0));
        QWidget *first = cell->backgroundView();
        QVERIFY(first);
        // Reloaded, the same cell comes back for the row and keeps its background.
        table->reloadData();
        // Reloading hands back the same cell object for the row, so the styler sees a reused cell.
        QCOMPARE(table->cellForRowAtIndexPath(IndexPath(0, 0)), cell);
        QCOMPARE(cell->backgroundView(), first);
        // A background of the cell's own is never replaced.
        auto *own = new View;
        cell->setBackgroundView(own);
        // This calls the styling step by hand on a cell that already has its own background; the
        // background must survive both this call and the reload that follows.
        styler->styleAfterCreate(cell, row.get());
        table->reloadData();
        QCOMPARE(table->cellForRowAtIndexPath(IndexPath(0, 0)), cell);
        QCOMPARE(cell->backgroundView(), static_cast<QWidget *>(own));
    }

    void greySearchBar()
    {
        TableViewSearchBar bar;
        QuellmoorGreyCellStyler styler;
        // The styler is not attached to any table; styleSearchBar works on a bar by itself.
        styler.styleSearchBar(&bar);
        QCOMPARE(bar.backgroundImage().name(), QStringLiteral("darkBackground.png"));
        // The dark row picture with top cap 4, the same picture and caps the grey rows use.
        QCOMPARE(bar.backgroundImage().capInsets().top(), 4);
        QCOMPARE(bar.searchFieldBackgroundImage().name(), QStringLiteral("searchBackground.png"));
        QCOMPARE(bar.searchFieldBackgroundImage().capInsets().left(), 20);
        // The search text is moved 5 points, and the text field's left text margin shows the same
        // 5.
        QCOMPARE(bar.searchTextPositionAdjustment(), 5);
        QCOMPARE(bar.textField()->textMargins().left(), 5);
    }

    void groupedRowsRoundTheirEnds_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("top");
        QTest::addColumn<bool>("bottom");
        QTest::addColumn<unsigned>("corners");
        // The only row's 15 equals the first row's 3 plus the last row's 12, and the middle row
        // gets 0.
        QTest::newRow("only row") << 1 << 0 << true << true << 15u;
        QTest::newRow("first of three") << 3 << 0 << true << false << 3u;
        QTest::newRow("middle of three") << 3 << 1 << false << false << 0u;
        QTest::newRow("last of three") << 3 << 2 << false << true << 12u;
    }

    void groupedRowsRoundTheirEnds()
    {
        QFETCH(int, rows);
        QFETCH(int, row);
        QFETCH(bool, top);
        QFETCH(bool, bottom);
        QFETCH(unsigned, corners);
        makeTable(TableView::Style::Grouped);
        table->setStyler(std::make_shared<GroupStyler>());
        // Rows are 45 high, so the bottom check below expects 44 for a first row and 43 for the
        // others.
        table->setRowHeight(45);
        table->addSection(QStringLiteral("Visible Computers"));
        auto templateRow = GroupCellController::create();
        // Each row is a copy of one template with its own title.
        for (int i = 0; i < rows; ++i)
            table->addRow(titled(templateRow->copy(), QStringLiteral("Computer %1").arg(i)));
        table->reloadData();
        GroupTableViewCell *cell = groupCell(0, row);
        QVERIFY(cell);
        // An end is shown when it is not hidden; only the top row shows the top round and only the
        // bottom row the bottom round.
        QCOMPARE(!cell->topRound()->isHidden(), top);
        QCOMPARE(!cell->bottomRound()->isHidden(), bottom);
        QCOMPARE(cell->centralView()->corners(), corners);
        // The centre is stretched down only on the first row of a section.
        QCOMPARE(cell->stretchCentreDown(), top);
        QVERIFY(!cell->backgroundColor().isValid());
        // The plate reaches the seam only on a first row.
        QCOMPARE(cell->centralView()->geometry().bottom(), top ? cell->height() - 1 : cell->height() - 2);
        QCOMPARE(cell->backImage()->image().name(), QStringLiteral("GROuter.png"));
        QCOMPARE(cell->topRound()->image().name(), QStringLiteral("GRTop.png"));
        QCOMPARE(cell->bottomRound()->image().name(), QStringLiteral("GRBottom.png"));
        // The outer picture and both rounds share a left cap of 25.
        for (ImageView *end : {cell->backImage(), cell->topRound(), cell->bottomRound()})
            QCOMPARE(end->image().capInsets().left(), 25);
        // The images in the plate are masked to its rounded shape.
        QVERIFY(!cell->centralImage()->mask().isEmpty());
        // The central image fills the plate exactly, in the plate's own coordinates.
        QCOMPARE(cell->centralImage()->geometry(), cell->centralView()->rect());
        // The rows' text: the subheadline font in the theme's grey.
        QCOMPARE(cell->textLabel()->font(), UIFontQS::qsPreferredFontForTextStyle(2));
        QCOMPARE(cell->textLabel()->textColor(), UIColorReelcast2Styling::greyReelcast());
        // The 30-point right margin is the space where groupedDisclosureIsTheCellsOwn expects the
        // chevron.
        QCOMPARE(cell->layoutMargins(), QMargins(0, 0, 30, 0));
    }

    void stretchingTheCentreMovesItsBottomByOnePoint()
    {
        GroupTableViewCell cell(TableViewCell::Style::Subtitle, QStringLiteral("x"));
        cell.resize(300, 45);
        // Called directly because the cell is never shown, so nothing else would lay it out before
        // the first measurement.
        cell.layoutSubviews();
        const int bottom = cell.centralView()->geometry().bottom();
        cell.setStretchCentreDown(true);
        QCOMPARE(cell.centralView()->geometry().bottom(), bottom + 1);
        // Setting the same value twice moves the bottom only once.
        cell.setStretchCentreDown(true);
        QCOMPARE(cell.centralView()->geometry().bottom(), bottom + 1);
        cell.setStretchCentreDown(false);
        // Turning the stretch off returns the bottom to where it was.
        QCOMPARE(cell.centralView()->geometry().bottom(), bottom);
    }

    void groupedRowPressedAndDisabled_data()
    {
        QTest::addColumn<bool>("disabled");
        QTest::addColumn<bool>("withOverride");
        QTest::newRow("enabled") << false << false;
        QTest::newRow("disabled") << true << false;
        QTest::newRow("pressed picture overridden") << false << true;
    }

    void groupedRowPressedAndDisabled()
    {
        QFETCH(bool, disabled);
        QFETCH(bool, withOverride);
        QTemporaryDir art;
        if (withOverride) {
            QImage own(2, 44, QImage::Format_ARGB32);
            own.fill(Qt::magenta);
            QVERIFY(own.save(art.filePath(QStringLiteral("GRMidPressed-override.png"))));
            Image::setSearchFolders({art.path()});
        }
        makeTable(TableView::Style::Grouped);
        table->setStyler(std::make_shared<GroupStyler>());
        table->addSection(QStringLiteral("Saved Remotes"));
        auto row = GroupCellController::create();
        row->setTitle(QStringLiteral("Study"));
        row->setDisabled(disabled);
        int taps = 0;
        // The block counts taps, and a single press and release must give exactly one, for the
        // disabled row as well.
        row->setTapBlock([&taps] { ++taps; });
        table->addRow(row);
        table->reloadData();
        GroupTableViewCell *cell = groupCell(0, 0);
        QVERIFY(cell);
        QCOMPARE(cell->disabled(), disabled);
        ImageView *state = cell->centralStateImage();
        // At rest: the stripes for a disabled row, nothing otherwise.
        QCOMPARE(!state->isHidden(), disabled);
        if (disabled) {
            QVERIFY(state->autoFillBackground());
            // A disabled row fills its state image with the tiled stripes picture instead of
            // setting an image.
            QCOMPARE(patternOf(state), ReelcastImages::named(QStringLiteral("GRMidPattern.png")).pixels());
        }
        // Pressed with the mouse: the pressed picture over a clear background.
        const QPoint middle = cell->rect().center();
        QTest::mousePress(cell, Qt::LeftButton, {}, middle);
        QVERIFY(cell->isGroupHighlighted());
        QVERIFY(!state->isHidden());
        // While pressed, the stripes fill is switched off so only the pressed picture shows.
        QVERIFY(!state->autoFillBackground());
        QCOMPARE(state->image().name(),
                 withOverride ? QStringLiteral("GRMidPressed-override.png") : QStringLiteral("GRMidPressed.png"));
        QTest::mouseRelease(cell, Qt::LeftButton, {}, middle);
        QVERIFY(!cell->isGroupHighlighted());
        // On release the pressed picture is cleared; the state image stays visible only for a
        // disabled row.
        QVERIFY(state->image().isNull());
        QCOMPARE(!state->isHidden(), disabled);
        QCOMPARE(taps, 1);
        // The platform's selection is not shown.
        QVERIFY(!cell->isSelected());
    }

    void groupedDisclosureIsTheCellsOwn()
    {
        makeTable(TableView::Style::Grouped);
        table->setStyler(std::make_shared<GroupStyler>());
        table->addSection(QStringLiteral("More"));
        auto chevron = GroupCellController::create();
        chevron->setTitle(QStringLiteral("Settings and a long title that would run under the chevron"));
        chevron->setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
        table->addRow(chevron);
        auto plain = GroupCellController::create();
        plain->setTitle(QStringLiteral("Help"));
        table->addRow(plain);
        table->reloadData();
        GroupTableViewCell *withChevron = groupCell(0, 0);
        // The chevron asked for on the row is taken off the platform accessory and drawn by the
        // cell's own disclosure view.
        QCOMPARE(withChevron->accessoryType(), TableViewCell::AccessoryType::None);
        QVERIFY(!withChevron->accessoryView());
        QVERIFY(!withChevron->disclosure()->isHidden());
        QCOMPARE(withChevron->disclosure()->accessoryColor(), UIColorReelcast2Styling::greyReelcast());
        // The chevron sits in the right margin; the title stops before it.
        QVERIFY(withChevron->disclosure()->geometry().left() >= withChevron->width() - 30);
        // The label's geometry is relative to the content view, so it is moved by the content
        // view's position to compare it with the disclosure in cell coordinates.
        const QRect title = withChevron->textLabel()->geometry().translated(withChevron->contentView()->pos());
        QVERIFY(title.right() < withChevron->disclosure()->geometry().left());
        // The row that asked for no chevron keeps its disclosure hidden.
        QVERIFY(groupCell(0, 1)->disclosure()->isHidden());
        // The row's description ends with a space and its title.
        QVERIFY(chevron->description().endsWith(QStringLiteral(" Settings and a long title that would run under the chevron")));
    }

    void groupedHeaders()
    {
        makeTable(TableView::Style::Grouped);
        table->setStyler(std::make_shared<GroupStyler>());
        table->addSection(QStringLiteral("Visible Computers"));
        table->addRow(titled(GroupCellController::create(), QStringLiteral("a")));
        table->reloadData();
        // Grouped headers are 50 high, not the 34 of the blue and grey looks.
        QCOMPARE(table->rectForHeaderInSection(0).height(), 50);
        Label *label = headerLabel(table, QStringLiteral("Visible Computers"));
        QVERIFY(label);
        QCOMPARE(label->textColor(), QColor(Qt::white));
        // Grouped headers use text style 0, where the grouped rows use style 2.
        QCOMPARE(label->font(), UIFontQS::qsPreferredFontForTextStyle(0));
        QCOMPARE(label->lineBreakMode(), Label::LineBreakMode::TruncateHead);
        QCOMPARE(label->minimumScaleFactor(), 0.6);
        QWidget *header = label->parentWidget();
        QCOMPARE(label->geometry().left(), 25);
        // geometry().right() is left + width - 1, so this is the gap to the header's right edge.
        // It must match the 25 on the left.
        QCOMPARE(header->width() - label->geometry().right() - 1, 25);
        // The header has no background colour, so the table's pattern shows behind it.
        QVERIFY(!static_cast<View *>(header)->backgroundColor().isValid());
    }

    void gestureRowsAreBlue()
    {
        makeTable(TableView::Style::Plain);
        GestureCellStyler::styleClassyTable(table);
        // styleClassyTable installs a GestureCellStyler as the table's styler.
        QVERIFY(std::dynamic_pointer_cast<GestureCellStyler>(table->styler()));
        QCOMPARE(table->separatorStyle(), TableView::SeparatorStyle::None);
        table->addSection(QString());
        auto row = ReelcastCellController::create();
        row->setTitle(QStringLiteral("Swipe left"));
        row->setSubtitle(QStringLiteral("Skip back"));
        row->setLeftImageName(QStringLiteral("checkmark.png"));
        row->setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
        table->addRow(row);
        // A second row copied from the first checks that copies are styled too.
        table->addRow(row->copy());
        table->reloadData();
        TableViewCell *cell = table->cellForRowAtIndexPath(IndexPath(0, 0));
        QVERIFY(!cell->imageView()->image().isNull());
        // The icon is drawn in the blue wherever it shows.
        const QImage icon = cell->imageView()->image().pixels();
        bool sawBlue = false;
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x)
                if (icon.pixelColor(x, y).alpha() == 255) {
                    QCOMPARE(icon.pixelColor(x, y).rgb(), blue().rgb());
                    sawBlue = true;
                }
        QVERIFY(sawBlue);
        // The image view carries the blue as its tint as well.
        QCOMPARE(cell->imageView()->tintColor(), blue());
        QCOMPARE(cell->textLabel()->textColor(), QColor(Qt::white));
        QCOMPARE(cell->detailTextLabel()->textColor(), blue());
        QVERIFY(qobject_cast<ImageView *>(cell->backgroundView()));
        // The chevron is a CustomColouredDisclosure in the blue, not the platform accessory.
        auto disclosure = std::dynamic_pointer_cast<CustomColouredDisclosure>(cell->accessoryView());
        QVERIFY(disclosure);
        QCOMPARE(disclosure->accessoryColor(), blue());
        // Copies stay of the class.
        QVERIFY(std::dynamic_pointer_cast<ReelcastCellController>(row->copy()));
    }

    void screenshotsOfTheLooks()
    {
        // The three table looks side by side as a list screen would show them.
        UIViewReelcastStyling::styleReelcast();
        QWidget screen;
        auto *layout = new QHBoxLayout(&screen);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        // Each column is a View with the chosen background, added to the screen's row of columns;
        // the vertical layout returned holds that column's table.
        auto makeColumn = [&screen, layout](bool blueLook) {
            auto *column = new View(&screen);
            if (blueLook)
                UIViewReelcastStyling::qsSetBlueBackground(column);
            else
                UIViewReelcastStyling::qsSetBackground(column);
            auto *columnLayout = new QVBoxLayout(column);
            columnLayout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(column);
            return columnLayout;
        };
        // Fills two sections of three rows copied from the template, with a chevron only on each
        // section's middle row, then reloads.
        auto fill = [](ClassyTable *t, const std::shared_ptr<CT_CellController> &templateRow, bool detail) {
            for (const QString &section : {QStringLiteral("Visible Computers"), QStringLiteral("More")}) {
                t->addSection(section);
                for (int i = 0; i < 3; ++i) {
                    auto r = templateRow->copy();
                    r->setTitle(QStringLiteral("%1 row %2").arg(section).arg(i + 1));
                    if (detail)
                        r->setSubtitle(QStringLiteral("detail"));
                    r->setAccessoryType(i == 1 ? TableViewCell::AccessoryType::DisclosureIndicator
                                               : TableViewCell::AccessoryType::None);
                    t->addRow(r);
                }
            }
            t->reloadData();
        };
        // The tables are made without a parent; adding them to a column's layout makes the column
        // their parent.
        auto *blueTable = new ClassyTable(QRect(0, 0, 200, 600), TableView::Style::Plain);
        QuellmoorBlueCellStyler::styleClassyTable(blueTable);
        makeColumn(true)->addWidget(blueTable);
        fill(blueTable, CT_CellController::create(), true);
        auto *greyTable = new ClassyTable(QRect(0, 0, 200, 600), TableView::Style::Plain);
        QuellmoorGreyCellStyler::styleClassyTable(greyTable);
        makeColumn(false)->addWidget(greyTable);
        auto greyRow = CT_CellController::create();
        // The grey look sets no detail colour itself, so the template row gives its subtitles the
        // theme grey.
        greyRow->setSubtitleColour(UIColorReelcast2Styling::greyReelcast());
        fill(greyTable, greyRow, true);
        auto *groupTable = new ClassyTable(QRect(0, 0, 200, 600), TableView::Style::Grouped);
        // The grouped table has no styleClassyTable call, so the clear background and lack of
        // separators are set here by hand.
        groupTable->setBackgroundColor(QColor());
        groupTable->setSeparatorStyle(TableView::SeparatorStyle::None);
        groupTable->setStyler(std::make_shared<GroupStyler>());
        groupTable->setRowHeight(45);
        makeColumn(false)->addWidget(groupTable);
        auto groupRow = GroupCellController::create();
        fill(groupTable, groupRow, false);
        // Writing either screenshot must succeed for the test to pass.
        QVERIFY(ScreenshotWriter::writePhoneAndTablet(&screen, QStringLiteral("TableLooks")));

        // The controls.
        QWidget controls;
        controls.resize(375, 300);
        UIViewReelcastStyling::qsSetBackground(&controls);
        auto *controlsLayout = new QVBoxLayout(&controls);
        auto *bar = new NavigationBar;
        // The item is made as a child of the bar it is pushed onto.
        auto *barItem = new NavigationItem(bar);
        barItem->setTitle(QStringLiteral("Visible Computers"));
        bar->pushItem(barItem);
        bar->setTitleColor(Qt::white);
        controlsLayout->addWidget(bar);
        auto *blueBar = new NavigationBar;
        UINavigationBarReelcastStyling::styleBlue(blueBar);
        blueBar->setTitleColor(Qt::white);
        auto *blueItem = new NavigationItem(blueBar);
        blueItem->setTitle(QStringLiteral("Reelcast"));
        blueBar->pushItem(blueItem);
        controlsLayout->addWidget(blueBar);
        Button *blueButton = UIButtonReelcastStyling::flexibleBlueButton();
        blueButton->setTitle(QStringLiteral("Watch"));
        // Fixed at 34, the height of the blue button picture; the grey button keeps its starting
        // height.
        blueButton->setFixedHeight(34);
        controlsLayout->addWidget(blueButton);
        Button *greyButton = UIButtonReelcastStyling::flexibleGreyButton();
        greyButton->setTitle(QStringLiteral("Copy to this computer"));
        controlsLayout->addWidget(greyButton);
        auto *field = new QSInsetTextField;
        field->setPlaceholder(QStringLiteral("Password"));
        field->setFixedHeight(31);
        QSInsetTextFieldReelcastStyling::styleReelcast(field);
        controlsLayout->addWidget(field);
        auto *boxes = new QHBoxLayout;
        std::shared_ptr<CheckBox> off = CheckBoxReelcastStyling::blueCheckbox();
        std::shared_ptr<CheckBox> on = CheckBoxReelcastStyling::blueCheckbox();
        // One box is ticked, so the sheet shows both the plain and the selected picture.
        on->setSelected(true);
        // Fixed at the 26x27 picture size so the layout does not stretch them.
        off->setFixedSize(26, 27);
        on->setFixedSize(26, 27);
        boxes->addWidget(off.get());
        boxes->addWidget(on.get());
        boxes->addStretch();
        controlsLayout->addLayout(boxes);
        // The toolbar gets no styling of its own; its picture comes from the appearance set by
        // styleReelcast above.
        auto *tools = new Toolbar;
        controlsLayout->addWidget(tools);
        QVERIFY(ScreenshotWriter::writePhoneAndTablet(&controls, QStringLiteral("Controls")));
    }
};

QTEST_MAIN(TestReelcastStyling)
#include "tst_ReelcastStyling.moc"
