/*
 * Tests CT_CellController, the model object behind one table row. The areas covered are its
 * defaults and copying, how it picks the right-hand accessory, and taps bound to standard and
 * synced boolean settings. They also cover switch rows, section position codes, search matching,
 * reuse identifiers, nib-built cells, cell filling and styling, spinners and index paths. init
 * gives each test a fresh TableFixture. Tests that call row->cell() without a table own the
 * returned cell. Each data-driven slot has a _data function whose rows are checked by the slot of
 * the same name.
 */
#include "foundation/CT_CellController.h"
#include "foundation/CT_CellStyler.h"
#include "foundation/CT_CheckboxCellController.h"
#include "foundation/CT_Section.h"
#include "foundation/CT_TableViewCell.h"
#include "foundation/CheckBox.h"
#include "foundation/ClassyTable.h"
#include "foundation/CustomColouredDisclosure.h"
#include "foundation/NSUserDefaultsQS.h"
#include "foundation/QSCloudDefaults.h"
#include "platform/CloudKeyValueStore.h"
#include "platform/PlistEqual.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Spinner.h"
#include "platform/ui/Switch.h"
#include "support/LogCapture.h"
#include "support/TableFixture.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

using Row = std::shared_ptr<CT_CellController>;

// Rows are made through create and held as shared pointers, since the tests pass them to the
// fixture and compare them with what cells point back to.
Row titled(const QString &title)
{
    Row row = CT_CellController::create();
    row->setTitle(title);
    return row;
}

// Names what fills a cell's accessory view, as classified by accessoryKind.
enum class Kind { None, Spinner, Image, Own, Switch, ColouredChevron };

// The caller's own widget is matched by pointer before any type check, since it may be of any
// type. An unknown widget falls through to None, as does an empty accessory view.
Kind accessoryKind(TableViewCell *cell, QWidget *own)
{
    QWidget *view = cell->accessoryView().get();
    if (!view)
        return Kind::None;
    if (view == own)
        return Kind::Own;
    if (qobject_cast<Spinner *>(view))
        return Kind::Spinner;
    if (qobject_cast<Switch *>(view))
        return Kind::Switch;
    if (qobject_cast<CustomColouredDisclosure *>(view))
        return Kind::ColouredChevron;
    if (qobject_cast<ImageView *>(view))
        return Kind::Image;
    return Kind::None;
}

// Logs each styling hook with the row's title so the order of the two calls can be checked.
class RecordingStyler final : public CT_CellStyler
{
public:
    QStringList calls;
    void styleAfterCreate(TableViewCell *, CT_CellController *row) override { calls << "after " + row->title(); }
    void styleBeforeDisplay(TableViewCell *, CT_CellController *row) override { calls << "before " + row->title(); }
};

} // namespace

// Needed so Kind can be used as a QTest data column.
Q_DECLARE_METATYPE(Kind)

class CT_CellControllerTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TableFixture> fixture;

    // QVERIFY inside this helper returns from the helper only, not from the calling test. The
    // point (30, 20) lies inside a row at the default 44 pixel height.
    void click(int row)
    {
        TableViewCell *cell = fixture->cellOf(row);
        QVERIFY(cell);
        QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(30, 20));
    }

private slots:
    void init() { fixture = std::make_unique<TableFixture>(); }

    void cleanup() { fixture.reset(); }

    // All values are read from one fresh row at data time; the test slot only compares each pair.
    void freshRowDefaults_data()
    {
        QTest::addColumn<QVariant>("actual");
        QTest::addColumn<QVariant>("expected");
        const Row row = CT_CellController::create();
        QTest::newRow("hidden") << QVariant(row->hidden()) << QVariant(false);
        QTest::newRow("style") << QVariant(int(row->style())) << QVariant(3);
        QTest::newRow("adjustFontToFit") << QVariant(row->adjustFontToFit()) << QVariant(true);
        QTest::newRow("accessoryType") << QVariant(int(row->accessoryType())) << QVariant(0);
        QTest::newRow("autoDeselect") << QVariant(row->autoDeselect()) << QVariant(true);
        QTest::newRow("selectionStyle") << QVariant(int(row->selectionStyle())) << QVariant(2);
        QTest::newRow("height") << QVariant(row->height()) << QVariant(44.0);
        QTest::newRow("editingStyle") << QVariant(int(row->editingStyle())) << QVariant(0);
        QTest::newRow("canEdit") << QVariant(row->canEdit()) << QVariant(false);
        QTest::newRow("canMove") << QVariant(row->canMove()) << QVariant(false);
        QTest::newRow("editingStyleAdditions") << QVariant(row->editingStyleAdditions()) << QVariant(0);
        QTest::newRow("shouldShowInSearch") << QVariant(row->shouldShowInSearch()) << QVariant(false);
        // The default title is null, not merely empty.
        QTest::newRow("title") << QVariant(row->title().isNull()) << QVariant(true);
        QTest::newRow("titleFont") << QVariant(row->titleFont().has_value()) << QVariant(false);
        QTest::newRow("accessoryView") << QVariant(bool(row->accessoryView())) << QVariant(false);
        QTest::newRow("styler") << QVariant(bool(row->styler())) << QVariant(false);
        QTest::newRow("owner") << QVariant(row->classyTableOwner() == nullptr) << QVariant(true);
        QTest::newRow("indexPath") << QVariant(row->indexPath().isValid()) << QVariant(false);
        // A row not yet placed in any table reports 1.
        QTest::newRow("positionInSection") << QVariant(row->positionInSection()) << QVariant(1);
    }

    void freshRowDefaults()
    {
        QFETCH(QVariant, actual);
        QFETCH(QVariant, expected);
        QCOMPARE(actual, expected);
    }

    void copyOfHiddenTemplate()
    {
        int taps = 0;
        auto styler = std::make_shared<CT_CellStyler>();
        Row templ = CT_CellController::create();
        // The template is hidden and has an index path set, and the copy takes neither.
        templ->setHidden(true);
        templ->setTitle(QStringLiteral("title"));
        templ->setSubtitle(QStringLiteral("sub"));
        templ->setStyle(TableViewCell::Style::Value1);
        templ->setAdjustFontToFit(false);
        templ->setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
        templ->setAutoDeselect(false);
        templ->setSelectionStyle(TableViewCell::SelectionStyle::Blue);
        templ->setLeftImageName(QStringLiteral("left"));
        templ->setRightImageName(QStringLiteral("right"));
        templ->setTitleFont(QFont(QStringLiteral("DejaVu Sans"), 13));
        templ->setHeight(60);
        templ->setTitleColour(Qt::red);
        templ->setDisclosureColor(Qt::blue);
        templ->setEditingStyle(TableView::EditingStyle::Delete);
        templ->setEditingStyleAdditions(1);
        templ->setCanMove(true);
        templ->setStylingSelector(QStringLiteral("styleMe"));
        templ->setCheckboxFromPref(QStringLiteral("check"));
        templ->setSwitchFromPref(QStringLiteral("switch"));
        templ->setStyler(styler);
        templ->setTapBlock([&taps] { ++taps; });
        // Given as a factory closure, the accessory view is built per row, so copies do not share
        // a widget.
        templ->setAccessoryView([] { return new Label(QStringLiteral("made")); });
        templ->setShouldShowInSearch(true);
        templ->setIndexPath(IndexPath(0, 4));

        const Row copy = templ->copy();
        QVERIFY(!copy->hidden());
        QCOMPARE(copy->title(), QStringLiteral("title"));
        QCOMPARE(copy->subtitle(), QStringLiteral("sub"));
        QCOMPARE(copy->style(), TableViewCell::Style::Value1);
        QVERIFY(!copy->adjustFontToFit());
        QCOMPARE(copy->accessoryType(), TableViewCell::AccessoryType::DisclosureIndicator);
        QVERIFY(!copy->autoDeselect());
        QCOMPARE(copy->selectionStyle(), TableViewCell::SelectionStyle::Blue);
        QCOMPARE(copy->leftImageName(), QStringLiteral("left"));
        QCOMPARE(copy->rightImageName(), QStringLiteral("right"));
        // Fonts are compared with each other because the font actually resolved for the family
        // name may differ from the one requested.
        QCOMPARE(copy->titleFont(), templ->titleFont());
        QCOMPARE(copy->height(), 60.0);
        QCOMPARE(copy->titleColour(), QColor(Qt::red));
        QCOMPARE(copy->disclosureColor(), QColor(Qt::blue));
        QCOMPARE(copy->editingStyle(), TableView::EditingStyle::Delete);
        QCOMPARE(copy->editingStyleAdditions(), 1);
        QVERIFY(copy->canMove());
        QCOMPARE(copy->stylingSelector(), QStringLiteral("styleMe"));
        QCOMPARE(copy->checkboxFromPref(), QStringLiteral("check"));
        QCOMPARE(copy->switchFromPref(), QStringLiteral("switch"));
        // Closures and styler are shared.
        QCOMPARE(copy->styler(), styler);
        // Calling the copy's tap closure increments the template's counter, showing the closure is
        // shared rather than rebuilt.
        copy->tapBlock()();
        QCOMPARE(taps, 1);
        // Not copied: search state and place.
        QVERIFY(!copy->shouldShowInSearch());
        QVERIFY(!copy->cachedIndexPath().isValid());
        // One accessory widget has one parent: each row makes its own.
        QVERIFY(copy->accessoryView());
        QVERIFY(templ->accessoryView());
        QVERIFY(copy->accessoryView() != templ->accessoryView());
        // A widget given as such stays with its row.
        templ->setAccessoryView(new Label(QStringLiteral("only mine")));
        QVERIFY(!templ->copy()->accessoryView());
    }

    void copyKeepsTheClass()
    {
        auto templ = CT_CheckboxCellController::create();
        templ->setWhenEditingSelectionTogglesCheckbox(true);
        templ->setSelected(true);
        templ->setShowCheckbox(false);
        templ->setCheckboxBlock([](bool) {});
        // copy called through the base pointer still returns the subclass.
        const Row copy = templ->copy();
        auto *checkboxCopy = dynamic_cast<CT_CheckboxCellController *>(copy.get());
        QVERIFY(checkboxCopy);
        QVERIFY(checkboxCopy->whenEditingSelectionTogglesCheckbox());
        // Selection state, the checkbox closure and showCheckbox revert to their defaults, and the
        // copy gets a checkbox widget of its own, while whenEditingSelectionTogglesCheckbox
        // carries over.
        QVERIFY(!checkboxCopy->selected());
        QVERIFY(checkboxCopy->showCheckbox());
        QVERIFY(!checkboxCopy->checkboxBlock());
        QVERIFY(checkboxCopy->checkbox() != templ->checkbox());
        QCOMPARE(copy->className(), QStringLiteral("CT_CheckboxCellController"));
    }

    // The rows encode the precedence. A right image beats an own view, which beats a switch; the
    // activity name gives a spinner and any other name an image. Then come the settings
    // checkboxes, and after them a coloured chevron, which needs accessory type 1 and a colour.
    void rightHandPrecedence_data()
    {
        QTest::addColumn<QString>("rightImage");
        QTest::addColumn<bool>("ownView");
        QTest::addColumn<bool>("switchRow");
        // Both checkbox columns use -1 for no key, 0 for a stored false and 1 for a stored true.
        QTest::addColumn<int>("checkbox"); // -1 no key, else the stored boolean
        QTest::addColumn<int>("cloudCheckbox");
        QTest::addColumn<int>("accessoryType");
        QTest::addColumn<bool>("colour");
        QTest::addColumn<Kind>("kind");
        // The accessory type the cell ends up with, as distinct from the one set on the row.
        QTest::addColumn<int>("cellType");

        const QString spin = CT_CellController::ActivityImageName;
        QTest::newRow("spinner") << spin << true << true << -1 << -1 << 1 << true << Kind::Spinner << 0;
        QTest::newRow("image beats switch and colour") << "pic" << false << true << -1 << -1 << 1 << true << Kind::Image << 0;
        QTest::newRow("own view beats switch") << QString() << true << true << -1 << -1 << 0 << false << Kind::Own << 0;
        QTest::newRow("switch") << QString() << false << true << -1 << -1 << 1 << true << Kind::Switch << 0;
        QTest::newRow("checkbox NO: coloured chevron") << QString() << false << false << 0 << -1 << 1 << true
                                                        << Kind::ColouredChevron << 0;
        // A true setting gives type 3 with no accessory view, whatever accessory type the row
        // asked for.
        QTest::newRow("checkbox YES: checkmark") << QString() << false << false << 1 << -1 << 1 << true << Kind::None << 3;
        QTest::newRow("checkbox NO: own type") << QString() << false << false << 0 << -1 << 2 << false << Kind::None << 2;
        QTest::newRow("cloud YES") << QString() << false << false << -1 << 1 << 1 << true << Kind::None << 3;
        // A false synced setting gives plain type 0 and no chevron, unlike a false standard
        // setting, which still allows the coloured chevron.
        QTest::newRow("cloud NO: no chevron") << QString() << false << false << -1 << 0 << 1 << true << Kind::None << 0;
        // A checkmark can appear on the cell alongside an image in the accessory view.
        QTest::newRow("checkmark beside an image") << "pic" << false << false << 1 << -1 << 0 << false << Kind::Image << 3;
        QTest::newRow("plain type") << QString() << false << false << -1 << -1 << 2 << false << Kind::None << 2;
        QTest::newRow("colour needs type 1") << QString() << false << false << -1 << -1 << 0 << true << Kind::None << 0;
        // The coloured chevron replaces type 1, so the cell reports type 0.
        QTest::newRow("coloured chevron") << QString() << false << false << -1 << -1 << 1 << true << Kind::ColouredChevron << 0;
    }

    void rightHandPrecedence()
    {
        QFETCH(QString, rightImage);
        QFETCH(bool, ownView);
        QFETCH(bool, switchRow);
        QFETCH(int, checkbox);
        QFETCH(int, cloudCheckbox);
        QFETCH(int, accessoryType);
        QFETCH(bool, colour);
        QFETCH(Kind, kind);
        QFETCH(int, cellType);

        // Stored as true so a switch row's control must come up on.
        NSUserDefaultsQS::setBool(true, QStringLiteral("switchKey"));
        Row row = CT_CellController::create();
        row->setRightImageName(rightImage);
        QWidget *own = nullptr;
        if (ownView) {
            own = new Label(QStringLiteral("own"));
            row->setAccessoryView(own);
        }
        if (switchRow)
            row->setSwitchFromPref(QStringLiteral("switchKey"));
        if (checkbox >= 0) {
            NSUserDefaultsQS::setBool(checkbox == 1, QStringLiteral("checkKey"));
            row->setCheckboxFromPref(QStringLiteral("checkKey"));
        }
        if (cloudCheckbox >= 0) {
            QSCloudDefaults::setBool(cloudCheckbox == 1, QStringLiteral("cloudKey"));
            row->setCloudCheckboxFromPref(QStringLiteral("cloudKey"));
        }
        row->setAccessoryType(TableViewCell::AccessoryType(accessoryType));
        if (colour)
            row->setDisclosureColor(Qt::magenta);

        std::unique_ptr<TableViewCell> cell(row->cell()); // no table: the cell is ours
        QCOMPARE(accessoryKind(cell.get(), own), kind);
        QCOMPARE(int(cell->accessoryType()), cellType);
        if (kind == Kind::Switch) {
            // The switch in the accessory view is the row's own switchCtl; rows without a switch
            // keep none.
            QCOMPARE(row->switchCtl().get(), cell->accessoryView().get());
            QVERIFY(row->switchCtl()->isOn());
        } else {
            QVERIFY(!row->switchCtl());
        }
    }

    void selection_data()
    {
        QTest::addColumn<bool>("tapClosure");
        QTest::addColumn<QString>("checkKey");
        QTest::addColumn<QString>("cloudKey");
        QTest::addColumn<int>("taps");
        QTest::addColumn<bool>("standardAfter");
        QTest::addColumn<bool>("cloudAfter");
        // A tap closure takes the tap and leaves both settings untouched.
        QTest::newRow("closure wins over the setting") << true << "std" << QString() << 1 << false << false;
        QTest::newRow("standard setting") << false << "std" << QString() << 0 << true << false;
        QTest::newRow("synced setting") << false << QString() << "cloud" << 0 << false << true;
        // With both keys set, a tap toggles only the standard one, yet the checkmark follows the
        // synced key, which stays false.
        QTest::newRow("standard before synced") << false << "std" << "cloud" << 0 << true << false;
    }

    void selection()
    {
        QFETCH(bool, tapClosure);
        QFETCH(QString, checkKey);
        QFETCH(QString, cloudKey);
        QFETCH(int, taps);
        QFETCH(bool, standardAfter);
        QFETCH(bool, cloudAfter);
        int tapped = 0;
        Row row = titled(QStringLiteral("row"));
        if (tapClosure)
            row->setTapBlock([&tapped] { ++tapped; });
        // A null key means no setting is bound.
        row->setCheckboxFromPref(checkKey);
        row->setCloudCheckboxFromPref(cloudKey);
        fixture->show({row});
        // An unset key reads as false, so no checkmark shows before the tap.
        QCOMPARE(fixture->cellOf(0)->accessoryType(), TableViewCell::AccessoryType::None);
        click(0);
        QCOMPARE(tapped, taps);
        QCOMPARE(NSUserDefaultsQS::boolForKey(QStringLiteral("std")), standardAfter);
        QCOMPARE(QSCloudDefaults::boolForKey(QStringLiteral("cloud")), cloudAfter);
        // Redrawn with its checkmark, and deselected.
        // The synced key, when there is one, decides what shows.
        const bool checked = cloudKey.isNull() ? standardAfter : cloudAfter;
        QCOMPARE(fixture->cellOf(0)->accessoryType(),
                 checked ? TableViewCell::AccessoryType::Checkmark : TableViewCell::AccessoryType::None);
        // Rows deselect after a tap because autoDeselect defaults to true.
        QVERIFY(!fixture->table->indexPathForSelectedRow().isValid());
    }

    void keepsSelectionWithoutAutoDeselect()
    {
        Row row = titled(QStringLiteral("row"));
        row->setAutoDeselect(false);
        fixture->show({row});
        click(0);
        // With autoDeselect off, the tapped row stays selected.
        QCOMPARE(fixture->table->indexPathForSelectedRow(), IndexPath(0, 0));
    }

    void accessoryTapOfCheckboxRow()
    {
        Row row = titled(QStringLiteral("row"));
        row->setCheckboxFromPref(QStringLiteral("std"));
        row->setAccessoryType(TableViewCell::AccessoryType::DetailDisclosureButton);
        row->setAutoDeselect(false);
        fixture->show({row});
        fixture->table->selectRowAtIndexPath(IndexPath(0, 0), false, TableView::ScrollPosition::None);
        // An accessory tap on a checkbox row toggles its setting and redraws the checkmark,
        // leaving the selection in place.
        fixture->table->accessoryButtonTappedForRowWithIndexPath(fixture->table, IndexPath(0, 0));
        QVERIFY(NSUserDefaultsQS::boolForKey(QStringLiteral("std")));
        QCOMPARE(fixture->cellOf(0)->accessoryType(), TableViewCell::AccessoryType::Checkmark);
        QCOMPARE(fixture->table->indexPathForSelectedRow(), IndexPath(0, 0));

        // A closure for the accessory takes the tap instead.
        int taps = 0;
        row->setAccessoryButtonBlock([&taps] { ++taps; });
        // The setting stays true, so the accessory closure replaced the toggle rather than running
        // alongside it.
        fixture->table->accessoryButtonTappedForRowWithIndexPath(fixture->table, IndexPath(0, 0));
        QCOMPARE(taps, 1);
        QVERIFY(NSUserDefaultsQS::boolForKey(QStringLiteral("std")));
    }

    void switchRowBoundToSetting()
    {
        Row row = titled(QStringLiteral("switch"));
        // The flag is unset, so the switch starts off.
        row->setSwitchFromPref(QStringLiteral("flag"));
        fixture->show({row});
        std::shared_ptr<Switch> control = row->switchCtl();
        QVERIFY(control);
        QVERIFY(!control->isOn());
        // Clicking the switch writes its new state straight to the setting.
        QTest::mouseClick(control.get(), Qt::LeftButton, {}, control->rect().center());
        QVERIFY(control->isOn());
        QVERIFY(NSUserDefaultsQS::boolForKey(QStringLiteral("flag")));
        // Selecting a switch row does nothing to the setting.
        click(0);
        QVERIFY(NSUserDefaultsQS::boolForKey(QStringLiteral("flag")));
        // Redrawn 0.3 s later, with a new switch showing the setting.
        fixture->stores->scheduler.advance(299);
        QCOMPARE(row->switchCtl(), control);
        fixture->stores->scheduler.advance(1);
        QVERIFY(row->switchCtl() != control);
        QVERIFY(row->switchCtl()->isOn());
        // The cell's accessory view is the new switch, not a stale one.
        QCOMPARE(fixture->cellOf(0)->accessoryView(), std::static_pointer_cast<QWidget>(row->switchCtl()));
    }

    void positionInSection_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("hiddenRow");
        QTest::addColumn<QList<int>>("positions");
        QTest::newRow("one row") << 1 << -1 << QList<int>{3};
        QTest::newRow("two rows") << 2 << -1 << QList<int>{1, 2};
        // The pattern is 1 for the first visible row, 2 for the last, 0 for those between and 3
        // for a lone row.
        QTest::newRow("three rows") << 3 << -1 << QList<int>{1, 0, 2};
        // Hidden rows are left out of the count, so a hidden third row makes the second one last.
        QTest::newRow("hidden last row") << 3 << 2 << QList<int>{1, 2};
        QTest::newRow("hidden first row") << 2 << 0 << QList<int>{3};
    }

    void positionInSection()
    {
        QFETCH(int, count);
        QFETCH(int, hiddenRow);
        QFETCH(QList<int>, positions);
        QList<Row> rows;
        for (int i = 0; i < count; ++i) {
            rows.append(titled(QString::number(i)));
            // Hidden before showing, so the table lays out only the visible rows.
            rows.last()->setHidden(i == hiddenRow);
        }
        fixture->show(rows);
        QList<int> actual;
        for (const Row &row : rows) {
            if (!row->hidden())
                actual.append(row->positionInSection());
        }
        QCOMPARE(actual, positions);
    }

    void search_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matches");
        QTest::newRow("capital E") << "Eel" << "e" << true;
        QTest::newRow("accented e") << "café" << "e" << true;
        // Matching ignores case and accents on both the title and the search text.
        QTest::newRow("accented capital E") << "ÉTÉ" << "e" << true;
        QTest::newRow("accented text") << "Crème Brûlée" << "BRULEE" << true;
        QTest::newRow("no match") << "abc" << "e" << false;
        // Null search text matches any title that is not null, including an empty one.
        QTest::newRow("no text") << "abc" << QString() << true;
        QTest::newRow("empty title, no text") << "" << QString() << true;
        // A null title never matches, not even null text.
        QTest::newRow("no title") << QString() << QString() << false;
        QTest::newRow("no title, text") << QString() << "e" << false;
        // Empty search text matches nothing, unlike null text.
        QTest::newRow("empty text") << "abc" << "" << false;
    }

    void search()
    {
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(bool, matches);
        Row row = titled(title);
        row->searchChanged(text);
        QCOMPARE(row->shouldShowInSearch(), matches);
    }

    void titleOfSectionForIndex_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("letter");
        QTest::newRow("lower case") << "apple" << "A";
        // The first letter is upper-cased and keeps its accent.
        QTest::newRow("accented") << "élan" << "É";
        QTest::newRow("digit") << "9 lives" << "9";
        // Empty and null titles both give a null letter.
        QTest::newRow("empty title") << "" << QString();
        QTest::newRow("no title") << QString() << QString();
    }

    void titleOfSectionForIndex()
    {
        QFETCH(QString, title);
        QFETCH(QString, letter);
        const QString actual = titled(title)->titleOfSectionForIndex();
        QCOMPARE(actual, letter);
        // QString treats null and empty as equal, so nullness is checked on its own.
        QCOMPARE(actual.isNull(), letter.isNull());
    }

    // A remembered place that the table has since changed is not trusted.
    void staleIndexPathIsChecked()
    {
        QList<Row> rows;
        for (int i = 0; i < 4; ++i)
            rows.append(titled(QString::number(i)));
        fixture->show(rows);
        // Once shown, the fourth row sits at row 3 of section 0.
        QCOMPARE(rows[3]->indexPath(), IndexPath(0, 3));
        rows[0]->setHidden(true);
        rows[1]->setHidden(true);
        // Hiding earlier rows shifts the later rows up, and a hidden row has no valid path.
        QCOMPARE(rows[3]->indexPath(), IndexPath(0, 1));
        QCOMPARE(rows[2]->indexPath(), IndexPath(0, 0));
        QVERIFY(!rows[1]->indexPath().isValid());
        // A wrong remembered path is corrected against the table when the path is read.
        rows[3]->setIndexPath(IndexPath(5, 9));
        QCOMPARE(rows[3]->indexPath(), IndexPath(0, 1));
        fixture->table->clearContents();
        // After the table is cleared, the row has no place at all.
        QVERIFY(!rows[3]->indexPath().isValid());
        // Nothing to redraw for a row that is gone.
        rows[3]->redrawWithRowAnimation(TableView::RowAnimation::None);
    }

    void reuseIdentifiers_data()
    {
        QTest::addColumn<bool>("checkboxRow");
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("nib");
        QTest::addColumn<QString>("identifier");
        // The identifier joins t, the style number, the class name and the nib name, with (null)
        // when there is no nib.
        QTest::newRow("plain") << false << 3 << QString() << "t3CT_CellController(null)";
        QTest::newRow("style") << false << 1 << QString() << "t1CT_CellController(null)";
        // No nib named RowCell is registered, yet its name still appears in the identifier.
        QTest::newRow("nib") << false << 3 << "RowCell" << "t3CT_CellControllerRowCell";
        QTest::newRow("class") << true << 0 << QString() << "t0CT_CheckboxCellController(null)";
    }

    void reuseIdentifiers()
    {
        QFETCH(bool, checkboxRow);
        QFETCH(int, style);
        QFETCH(QString, nib);
        QFETCH(QString, identifier);
        Row row = checkboxRow ? Row(CT_CheckboxCellController::create()) : CT_CellController::create();
        row->setStyle(TableViewCell::Style(style));
        row->setNibName(nib);
        // Collects whatever is logged while the cell is made, such as an error for the
        // unregistered nib.
        LogCapture log;
        std::unique_ptr<TableViewCell> cell(row->cell());
        QCOMPARE(cell->reuseIdentifier(), identifier);
        QCOMPARE(cell->cellStyle(), TableViewCell::Style(style));
    }

    void cellsFromInterfaceFiles()
    {
        // The factory registered for a nib name receives the reuse identifier and returns the cell
        // to use.
        CT_CellController::registerNib(QStringLiteral("BigCell"), [](const QString &identifier) {
            auto *cell = new CT_TableViewCell(TableViewCell::Style::Value2, identifier);
            cell->setObjectName(QStringLiteral("fromNib"));
            return cell;
        });
        Row row = titled(QStringLiteral("nib"));
        row->setNibName(QStringLiteral("BigCell"));
        std::unique_ptr<TableViewCell> cell(row->cell());
        QCOMPARE(cell->objectName(), QStringLiteral("fromNib"));
        // The row still fills the title into a cell built by the factory.
        QCOMPARE(cell->textLabel()->text(), QStringLiteral("nib"));
        // The built cell points back to the row that made it.
        QCOMPARE(static_cast<CT_TableViewCell *>(cell.get())->cellController(), row);

        LogCapture log;
        row->setNibName(QStringLiteral("Missing"));
        // For an unregistered nib name the row logs an error and still returns a fallback cell.
        std::unique_ptr<TableViewCell> fallback(row->cell());
        QVERIFY(fallback);
        QVERIFY(log.errors().contains(QStringLiteral("no interface file named Missing")));
    }

    void fillsTheCell()
    {
        auto styler = std::make_shared<RecordingStyler>();
        QStringList styled;
        Row row = titled(QStringLiteral("title"));
        row->setSubtitle(QStringLiteral("subtitle"));
        row->setTitleFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        row->setTitleColour(Qt::red);
        row->setSelectionStyle(TableViewCell::SelectionStyle::None);
        row->setStyler(styler);
        row->setStylingBlock([&styled](TableViewCell *, CT_CellController *r) { styled << r->title(); });
        fixture->show({row});
        // Cleared after the first show so only the calls made by the reload are checked.
        styled.clear();
        styler->calls.clear();
        fixture->table->reloadData();
        TableViewCell *cell = fixture->cellOf(0);
        QCOMPARE(cell->textLabel()->text(), QStringLiteral("title"));
        QCOMPARE(cell->detailTextLabel()->text(), QStringLiteral("subtitle"));
        QCOMPARE(cell->textLabel()->font().family(), QStringLiteral("DejaVu Sans"));
        // adjustFontToFit defaults to true, giving font scaling down to a factor of 0.6.
        QVERIFY(cell->textLabel()->adjustsFontSizeToFitWidth());
        QCOMPARE(cell->textLabel()->minimumScaleFactor(), 0.6);
        QCOMPARE(cell->textLabel()->textColor(), QColor(Qt::red));
        QCOMPARE(cell->selectionStyle(), TableViewCell::SelectionStyle::None);
        QCOMPARE(styled, QStringList{"title"});
        // The reload builds a new cell, so the after-create hook runs and comes before the
        // before-display hook.
        QCOMPARE(styler->calls, (QStringList{"after title", "before title"}));
    }

    // A spinner stands for the activity image; a reused cell does not keep it.
    void leftImages()
    {
        Row spinning = titled(QStringLiteral("busy"));
        spinning->setLeftImageName(CT_CellController::ActivityImageName);
        std::unique_ptr<TableViewCell> cell(spinning->cell());
        // The activity name on the left puts an animating spinner inside the image view.
        QCOMPARE(cell->imageView()->findChildren<Spinner *>().size(), 1);
        QVERIFY(cell->imageView()->findChildren<Spinner *>().constFirst()->isAnimating());

        Row plain = titled(QStringLiteral("plain"));
        fixture->show({spinning, plain});
        TableViewCell *shown = fixture->cellOf(0);
        QCOMPARE(shown->imageView()->findChildren<Spinner *>().size(), 1);
        spinning->redrawWithRowAnimation(TableView::RowAnimation::None);
        // A redraw must not add a second spinner to the cell.
        QCOMPARE(fixture->cellOf(0)->imageView()->findChildren<Spinner *>().size(), 1);
        spinning->setLeftImageName(QString());
        spinning->redrawWithRowAnimation(TableView::RowAnimation::None);
        // Clearing the name removes the spinner from the redrawn cell.
        QVERIFY(fixture->cellOf(0)->imageView()->findChildren<Spinner *>().isEmpty());
    }

    // A row's spinner shows in its cell and never as a window of its own: such a window, however
    // brief, takes the activation from the application's window, and the next click on it has to
    // bring it back first.
    void activityRowKeepsTheWindowActive()
    {
        Row spinning = titled(QStringLiteral("Looking for computers"));
        spinning->setRightImageName(CT_CellController::ActivityImageName);
        fixture->show({spinning});
        // The window must be active first, or the lack of activation changes would prove nothing.
        QVERIFY(QTest::qWaitForWindowActive(fixture->window.get()));
        // Counts any change of focus window during the reloads.
        QSignalSpy activations(qApp, &QGuiApplication::focusWindowChanged);
        // Each reload makes the row a new spinner.
        for (int i = 0; i < 3; ++i) {
            fixture->table->reloadData();
            QCoreApplication::processEvents(); // delivers any activation a window asked for as it showed
        }
        QCOMPARE(activations.count(), 0);
        QVERIFY(fixture->window->isActiveWindow());
        // After three reloads exactly one spinner remains in the cell, visible and animating.
        const QList<Spinner *> spinners = fixture->cellOf(0)->findChildren<Spinner *>();
        QCOMPARE(spinners.size(), 1);
        QVERIFY(spinners.constFirst()->isVisible());
        QVERIFY(spinners.constFirst()->isAnimating());
    }

    void description()
    {
        Row row = titled(QStringLiteral("name"));
        row->setHidden(true);
        row->setIndexPath(IndexPath(2, 5));
        const QString text = row->description();
        QVERIFY2(text.startsWith(QStringLiteral("<CT_CellController: 0x")), qPrintable(text));
        // The text is the object's address followed by the title, the hidden flag and the section
        // and row.
        QVERIFY2(text.endsWith(QStringLiteral(">, name, hidden:1, s,r:2,5")), qPrintable(text));
    }

    void displayRectangle()
    {
        Row first = titled(QStringLiteral("a"));
        Row second = titled(QStringLiteral("b"));
        // With no view to map into, the rectangle is null.
        QVERIFY(first->displayRectangleInView(nullptr).isNull());
        fixture->show({first, second});
        // The second row starts 44 pixels down, the default row height.
        QCOMPARE(second->displayRectangleInView(fixture->window.get()).topLeft(), QPoint(0, 44));
        // In the viewport the rectangle has the size the table gives that row.
        QCOMPARE(second->displayRectangleInView(fixture->table->viewport()).size(),
                 fixture->table->rectForRowAtIndexPath(IndexPath(0, 1)).size());
    }

    void deleteClosureAndCanEdit()
    {
        int deleted = 0;
        Row row = titled(QStringLiteral("x"));
        row->setDeleteBlock([&deleted] { ++deleted; });
        // wasDeleted runs the delete closure.
        row->wasDeleted();
        QCOMPARE(deleted, 1);
        row->setEditingStyle(TableView::EditingStyle::Insert);
        // canEdit follows the editing style: false for Insert, true for Delete.
        QVERIFY(!row->canEdit());
        row->setEditingStyle(TableView::EditingStyle::Delete);
        QVERIFY(row->canEdit());
        // A proposed move target is returned unchanged.
        QCOMPARE(row->targetIndexPathForMoveFromRowAtIndexPath(IndexPath(0, 0), IndexPath(1, 2)), IndexPath(1, 2));
    }
};

QTEST_MAIN(CT_CellControllerTest)
#include "tst_CT_CellController.moc"
