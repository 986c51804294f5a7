/*
 * Implements a table row that fills its own cell and reacts to it. cell() takes a cell from the
 * owner table's reuse queue, or from a registered interface-file loader, or makes a new one. It
 * then fills the labels, the left image and the accessory, and lets the styling closure and the
 * styler finish; willDisplayCell adds the colours. Taps go to didSelect and accessoryButtonTapped,
 * which run the row's closures or toggle the bound setting and reload the row. copy() builds a
 * fresh row through makeInstance and copyPropertiesTo, so a copy of a subclass row keeps its
 * class.
 */
#include "foundation/CT_CellController.h"

#include "foundation/CT_CellStyler.h"
#include "foundation/CT_TableViewCell.h"
#include "foundation/ClassyTable.h"
#include "foundation/CustomColouredDisclosure.h"
#include "foundation/NSStringQS.h"
#include "foundation/NSUserDefaultsQS.h"
#include "foundation/QSCloudDefaults.h"
#include "platform/Scheduler.h"
#include "platform/ui/ControlEvents.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Spinner.h"
#include "platform/ui/Switch.h"

#include <QCollator>
#include <QHash>
#include <cxxabi.h>
#include <typeinfo>

QS_DEFINE_LOGGING(CT_CellController, 7)

namespace {

// Labels fitting to width may shrink their font down to 0.6 of its size.
constexpr double minimumScale = 0.6;
// Milliseconds between a switch change and the row's reload.
constexpr qint64 switchRedrawDelayMs = 300;

// Interface-file loaders by nib name, shared by all rows; registering a name again replaces its
// loader.
QHash<QString, CT_CellController::NibLoader> &nibs()
{
    static QHash<QString, CT_CellController::NibLoader> loaders;
    return loaders;
}

// Without case and accents: canonical decomposition, combining marks dropped, case folded.
QString folded(const QString &text)
{
    if (text.isEmpty())
        return text; // keeps null and empty apart
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString result;
    result.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        // Example: "é" decomposes into "e" plus a combining acute accent, which is dropped, so
        // "Café" folds to "cafe".
        if (c.category() != QChar::Mark_NonSpacing)
            result.append(c);
    }
    return result.toCaseFolded();
}

QCollator &standardCollator()
{
    // An explicit locale: under LANG=C the system collator has no numeric mode.
    static QCollator collator = [] {
        // Numeric mode orders "Part 2" before "Part 10", where plain character order would put it
        // after.
        QCollator c{QLocale(QLocale::English, QLocale::UnitedStates)};
        c.setNumericMode(true);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

// Removes the views an earlier fill put in the image view (a spinner).
void removeSubviews(QWidget *view)
{
    // Only direct children are deleted; the image view itself stays.
    const QList<QWidget *> children = view->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    qDeleteAll(children);
}

} // namespace

CT_CellController::CT_CellController() = default;

CT_CellController::~CT_CellController() = default;

std::shared_ptr<CT_CellController> CT_CellController::create()
{
    return std::make_shared<CT_CellController>();
}

std::shared_ptr<CT_CellController> CT_CellController::makeInstance() const
{
    return std::make_shared<CT_CellController>();
}

std::shared_ptr<CT_CellController> CT_CellController::copy() const
{
    // makeInstance is virtual, so the copy has the subclass's type and the subclass's
    // copyPropertiesTo fills its own fields.
    std::shared_ptr<CT_CellController> result = makeInstance();
    copyPropertiesTo(*result);
    return result;
}

void CT_CellController::copyPropertiesTo(CT_CellController &copy) const
{
    // shouldShowInSearch_ is not copied, so a copy stays out of search results until searchChanged
    // runs on it.
    copy.title_ = title_;
    copy.subtitle_ = subtitle_;
    copy.nibName_ = nibName_;
    copy.style_ = style_;
    copy.adjustFontToFit_ = adjustFontToFit_;
    copy.tapBlock_ = tapBlock_;
    copy.deleteBlock_ = deleteBlock_;
    copy.accessoryButtonBlock_ = accessoryButtonBlock_;
    copy.accessoryType_ = accessoryType_;
    copy.checkboxFromPref_ = checkboxFromPref_;
    copy.cloudCheckboxFromPref_ = cloudCheckboxFromPref_;
    copy.switchFromPref_ = switchFromPref_;
    copy.autoDeselect_ = autoDeselect_;
    copy.selectionStyle_ = selectionStyle_;
    copy.stylingSelector_ = stylingSelector_;
    copy.stylingBlock_ = stylingBlock_;
    copy.styler_ = styler_;
    copy.leftImageName_ = leftImageName_;
    copy.leftImageSelectedName_ = leftImageSelectedName_;
    copy.rightImageName_ = rightImageName_;
    // One widget has one parent: the copy makes its own.
    copy.accessoryMaker_ = accessoryMaker_;
    copy.titleFont_ = titleFont_;
    copy.subtitleFont_ = subtitleFont_;
    copy.height_ = height_;
    copy.titleColour_ = titleColour_;
    copy.subtitleColour_ = subtitleColour_;
    copy.disclosureColor_ = disclosureColor_;
    copy.editingStyle_ = editingStyle_;
    copy.editingStyleAdditions_ = editingStyleAdditions_;
    copy.canMove_ = canMove_;
}

QString CT_CellController::className() const
{
    const char *mangled = typeid(*this).name();
    int status = 0;
    // On failure status is non-zero and the mangled name is used instead; the demangled buffer is
    // freed either way, and freeing null does nothing.
    char *demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    const QString name = QString::fromUtf8(status == 0 && demangled ? demangled : mangled);
    std::free(demangled);
    return name;
}

QString CT_CellController::description() const
{
    const QString inherited = QStringLiteral("<%1: 0x%2>").arg(className()).arg(quintptr(this), 0, 16);
    return qsFormat("%@, %@, hidden:%d, s,r:%ld,%ld", inherited, title_, int(hidden_), indexPath_.section(),
                    indexPath_.row());
}

void CT_CellController::setHidden(bool hidden)
{
    // An unchanged value returns early, so the owner does not rebuild its structure for nothing.
    if (hidden == hidden_)
        return;
    hidden_ = hidden;
    if (ClassyTable *owner = classyTableOwner())
        owner->invalidateStructure();
}

std::shared_ptr<QWidget> CT_CellController::accessoryView() const
{
    if (!accessoryView_ && accessoryMaker_) {
        // The widget is made once and cached; if the maker returns null nothing is cached, and the
        // maker is tried again on the next call.
        if (QWidget *made = accessoryMaker_())
            accessoryView_ = std::shared_ptr<QWidget>(made);
    }
    return accessoryView_;
}

void CT_CellController::setAccessoryView(QWidget *view)
{
    accessoryMaker_ = nullptr;
    // Clearing the maker means copies of this row get no accessory view.
    accessoryView_ = view ? std::shared_ptr<QWidget>(view) : nullptr;
}

void CT_CellController::setAccessoryView(ViewMaker maker)
{
    accessoryMaker_ = std::move(maker);
    // Any widget from the earlier maker is discarded, so the next accessoryView() call makes one
    // with the new maker.
    accessoryView_.reset();
}

std::shared_ptr<CT_CellStyler> CT_CellController::styler() const
{
    if (styler_)
        return styler_;
    ClassyTable *owner = classyTableOwner();
    // Falls back to the owner's styler, and gives null when there is neither.
    return owner ? owner->styler() : nullptr;
}

void CT_CellController::setShouldShowInSearch(bool show)
{
    if (show == shouldShowInSearch_)
        return;
    shouldShowInSearch_ = show;
    if (ClassyTable *owner = classyTableOwner())
        owner->invalidateStructure();
}

ClassyTable *CT_CellController::classyTableOwner() const
{
    return classyTableOwner_.data();
}

void CT_CellController::setClassyTableOwner(ClassyTable *owner)
{
    classyTableOwner_ = owner;
}

IndexPath CT_CellController::indexPath()
{
    ClassyTable *owner = classyTableOwner();
    // A cached place from before a change of the table may be out of range or another row's.
    if (indexPath_.isValid() && (!owner || owner->visibleRowAt(indexPath_) != this))
        indexPath_ = IndexPath();
    if (!indexPath_.isValid() && owner)
        owner->calculateIndexPathForController(this);
    return indexPath_;
}

std::weak_ptr<CT_CellController> CT_CellController::weakRef()
{
    return weak_from_this();
}

Spinner *CT_CellController::activity()
{
    auto *spinner = new Spinner(Spinner::Style::White);
    spinner->startAnimating();
    return spinner;
}

TableViewCell *CT_CellController::makeNewCellWithIdentifier(const QString &identifier)
{
    return new CT_TableViewCell(style_, identifier);
}

QString CT_CellController::reuseIdentifier() const
{
    // Style, class and nib name are all in the identifier, so cells built differently never share
    // a reuse queue.
    return qsFormat("t%ld%@%@", int(style_), className(), nibName_.isNull() ? QVariant() : QVariant(nibName_));
}

void CT_CellController::registerNib(const QString &nibName, NibLoader loader)
{
    nibs().insert(nibName, std::move(loader));
}

TableViewCell *CT_CellController::cell()
{
    ClassyTable *owner = classyTableOwner();
    TableView *table = owner ? owner->currentTable() : nullptr;
    const QString identifier = reuseIdentifier();
    // Without a table there is no reuse queue, and a new cell is made on every call.
    TableViewCell *cell = table ? table->dequeueReusableCellWithIdentifier(identifier) : nullptr;
    if (!cell) {
        // A nib name with no registered loader is logged and falls back to a cell made in code.
        if (!nibName_.isEmpty()) {
            const auto loader = nibs().value(nibName_);
            if (loader)
                cell = loader(identifier);
            else
                QSLogError("no interface file named %@", nibName_);
        }
        if (!cell)
            cell = makeNewCellWithIdentifier(identifier);
        // A subclass's makeNewCellWithIdentifier may return null; then cell() returns null too.
        if (!cell)
            return nullptr;
    }
    if (auto *ctCell = dynamic_cast<CT_TableViewCell *>(cell))
        ctCell->setCellController(weak_from_this().lock());

    Label *text = cell->textLabel();
    text->setAdjustsFontSizeToFitWidth(adjustFontToFit_);
    // Shrinking to fit needs a single line, so the line count is limited to one only when fitting
    // is on.
    if (adjustFontToFit_)
        text->setNumberOfLines(1);
    text->setMinimumScaleFactor(minimumScale);
    text->setText(title_);
    if (titleFont_)
        text->setFont(*titleFont_);

    Label *detail = cell->detailTextLabel();
    if (subtitleFont_)
        detail->setFont(*subtitleFont_);
    detail->setAdjustsFontSizeToFitWidth(adjustFontToFit_);
    detail->setMinimumScaleFactor(minimumScale);
    detail->setText(subtitle_);

    cell->setSelectionStyle(selectionStyle_);

    // A reused cell keeps no spinner or highlighted image of an earlier row.
    ImageView *image = cell->imageView();
    removeSubviews(image);
    image->setHighlightedImage(Image());
    // The spinner sits on the image view over a blank image; removeSubviews deletes it on the next
    // fill of this cell.
    if (leftImageName_ == ActivityImageName) {
        image->setImage(Image::named(QStringLiteral("blank.png")));
        Spinner *spinner = activity();
        spinner->setParent(image);
        spinner->show();
    } else if (!leftImageName_.isNull()) {
        image->setImage(Image::named(leftImageName_));
        if (!leftImageSelectedName_.isNull())
            image->setHighlightedImage(Image::named(leftImageSelectedName_));
    } else {
        image->setImage(Image());
    }

    applyAccessory(cell);

    // The row's closure runs before the styler, so the styler has the last word.
    if (stylingBlock_)
        stylingBlock_(cell, this);
    if (std::shared_ptr<CT_CellStyler> rowStyler = styler())
        rowStyler->styleAfterCreate(cell, this);
    cell->layoutSubviews();
    return cell;
}

void CT_CellController::applyAccessory(TableViewCell *cell)
{
    // The accessory view is chosen in this order: right image (or spinner), the row's own widget,
    // the settings switch, otherwise none. accessorySet records whether anything was placed, and
    // that decides below whether the plain accessory type is applied.
    bool accessorySet = true;
    if (rightImageName_ == ActivityImageName) {
        cell->setAccessoryView(std::shared_ptr<QWidget>(activity()));
    } else if (!rightImageName_.isNull()) {
        cell->setAccessoryView(std::make_shared<ImageView>(Image::named(rightImageName_)));
    } else if (std::shared_ptr<QWidget> own = accessoryView()) {
        cell->setAccessoryView(own);
    } else if (!switchFromPref_.isNull()) {
        auto control = std::make_shared<Switch>();
        control->setBackgroundColor(QColor());
        Switch *raw = control.get();
        // The row is captured weakly, so the switch's closure does not keep the row alive.
        control->addTarget(raw, ControlEvent::ValueChanged, [weak = weakRef(), raw] {
            if (std::shared_ptr<CT_CellController> row = weak.lock())
                row->switchChanged(raw);
        });
        control->setOn(NSUserDefaultsQS::boolForKey(switchFromPref_));
        // Kept so switchCtl() can return the switch made by the last fill.
        switchCtl_ = control;
        cell->setAccessoryView(control);
    } else {
        cell->setAccessoryView(nullptr);
        accessorySet = false;
    }

    if (!checkboxFromPref_.isNull()) {
        // A ticked checkbox counts as a set accessory, so the default accessory type is not
        // applied over the checkmark.
        if (NSUserDefaultsQS::boolForKey(checkboxFromPref_)) {
            cell->setAccessoryType(TableViewCell::AccessoryType::Checkmark);
            accessorySet = true;
        } else {
            cell->setAccessoryType(TableViewCell::AccessoryType::None);
        }
    }
    if (!cloudCheckboxFromPref_.isNull()) {
        // The synced checkbox always decides the accessory type and returns early, skipping the
        // fallback below.
        cell->setAccessoryType(QSCloudDefaults::boolForKey(cloudCheckboxFromPref_)
                                   ? TableViewCell::AccessoryType::Checkmark
                                   : TableViewCell::AccessoryType::None);
        return;
    }
    if (accessorySet)
        return;
    // A coloured chevron replaces the plain disclosure indicator only when a valid colour is set.
    if (disclosureColor_.isValid() && accessoryType_ == TableViewCell::AccessoryType::DisclosureIndicator)
        cell->setAccessoryView(CustomColouredDisclosure::accessoryWithColor(disclosureColor_));
    else
        cell->setAccessoryType(accessoryType_);
}

void CT_CellController::willDisplayCell(TableViewCell *cell)
{
    // Invalid colours leave the cell's own text colours untouched.
    if (titleColour_.isValid())
        cell->textLabel()->setTextColor(titleColour_);
    if (subtitleColour_.isValid())
        cell->detailTextLabel()->setTextColor(subtitleColour_);
    if (std::shared_ptr<CT_CellStyler> rowStyler = styler())
        rowStyler->styleBeforeDisplay(cell, this);
}

void CT_CellController::redrawWithRowAnimation(TableView::RowAnimation animation)
{
    ClassyTable *owner = classyTableOwner();
    if (!owner)
        return;
    const IndexPath path = indexPath();
    // An invalid path (the row is not visible) reloads nothing.
    if (path.isValid())
        owner->currentTable()->reloadRowsAtIndexPaths({path}, animation);
}

void CT_CellController::prepareToReuseCell(TableViewCell *) {}

void CT_CellController::didSelect()
{
    // The closure may rebuild the table and let go of this row.
    const std::shared_ptr<CT_CellController> self = weak_from_this().lock();
    // The closure is copied before it runs, so replacing tapBlock_ from inside it does not destroy
    // the running function.
    if (tapBlock_) {
        const Block block = tapBlock_;
        block();
    } else if (!checkboxFromPref_.isNull()) {
        NSUserDefaultsQS::toggleBoolForKey(checkboxFromPref_);
        redrawWithRowAnimation(TableView::RowAnimation::Automatic);
    } else if (!cloudCheckboxFromPref_.isNull()) {
        QSCloudDefaults::toggleBoolForKey(cloudCheckboxFromPref_);
        redrawWithRowAnimation(TableView::RowAnimation::Automatic);
    }
    ClassyTable *owner = classyTableOwner();
    // The index path is looked up after the closure has run, because the closure may have moved
    // the row.
    if (autoDeselect_ && owner) {
        const IndexPath path = indexPath();
        if (path.isValid())
            owner->currentTable()->deselectRowAtIndexPath(path, true);
    }
}

void CT_CellController::accessoryButtonTapped()
{
    // Holds the row for the same reason as in didSelect.
    const std::shared_ptr<CT_CellController> self = weak_from_this().lock();
    if (accessoryButtonBlock_) {
        const Block block = accessoryButtonBlock_;
        block();
        return;
    }
    if (!checkboxFromPref_.isNull())
        NSUserDefaultsQS::toggleBoolForKey(checkboxFromPref_);
    else if (!cloudCheckboxFromPref_.isNull())
        QSCloudDefaults::toggleBoolForKey(cloudCheckboxFromPref_);
    else
        return;
    redrawWithRowAnimation(TableView::RowAnimation::Top);
}

QString CT_CellController::titleOfSectionForIndex() const
{
    if (title_.isEmpty())
        return {};
    // A surrogate pair is taken whole, so a title starting with a character outside the BMP never
    // gives half a character.
    const int length = title_.at(0).isHighSurrogate() && title_.size() > 1 ? 2 : 1;
    return title_.left(length).toUpper();
}

int CT_CellController::compareForIndex(const CT_CellController &other) const
{
    return compareTitles(title_, other.title_);
}

int CT_CellController::compareTitles(const QString &a, const QString &b)
{
    return standardCollator().compare(a, b);
}

QRect CT_CellController::displayRectangleInView(QWidget *view)
{
    ClassyTable *owner = classyTableOwner();
    if (!owner || !view)
        return {};
    // The row rectangle is in content coordinates; subtracting the scroll offset places it in the
    // viewport, and global coordinates carry it into view.
    const QRect content = owner->rectForRowAtIndexPath(indexPath());
    const QPoint topLeft = owner->viewport()->mapToGlobal(QPoint(content.left(), content.top() - owner->contentOffset()));
    return QRect(view->mapFromGlobal(topLeft), content.size());
}

void CT_CellController::switchChanged(Switch *control)
{
    // The new value is saved at once; only the reload waits for the delay.
    NSUserDefaultsQS::setBool(control->isOn(), switchFromPref_);
    // Holds the row until it has run.
    Scheduler::current().schedule(switchRedrawDelayMs, [self = weak_from_this().lock()] {
        if (self)
            self->redrawWithRowAnimation(TableView::RowAnimation::None);
    });
}

void CT_CellController::searchChanged(const QString &text)
{
    // Example: the title "Amélie" and the text "AME" fold to "amelie" and "ame", so the row shows.
    // A null title never matches.
    const bool matches = !title_.isNull() && NSStringQS::hasSubstring(folded(title_), folded(text));
    setShouldShowInSearch(matches);
    QSLogVerbose("visible: %d, %@", int(matches), title_);
}

bool CT_CellController::canEdit() const
{
    // Only the delete editing style makes the row editable.
    return editingStyle_ == TableView::EditingStyle::Delete;
}

void CT_CellController::setCellEditing(bool editing)
{
    if (ClassyTable *owner = classyTableOwner())
        owner->setCellEditing(editing);
}

void CT_CellController::wasDeleted()
{
    if (deleteBlock_) {
        // Copied before running, as in didSelect, so the closure may replace deleteBlock_ safely.
        const Block block = deleteBlock_;
        block();
    }
}

void CT_CellController::didMoveFromIndexPath(const IndexPath &, const IndexPath &) {}

IndexPath CT_CellController::targetIndexPathForMoveFromRowAtIndexPath(const IndexPath &, const IndexPath &proposed)
{
    return proposed;
}

int CT_CellController::positionInSection()
{
    const IndexPath path = indexPath();
    ClassyTable *owner = classyTableOwner();
    // Example with four rows: r=0 gives 1, r=3 gives 2 and r=1 gives 0, while a single row gives
    // 3. An invalid path counts as row 0 of zero rows and gives 1.
    const int r = std::max(0, path.row());
    const int n = owner && path.isValid() ? owner->numberOfRowsInSection(owner, path.section()) : 0;
    if (n == r + 1)
        return r == 0 ? 3 : 2;
    return r == 0 ? 1 : 0;
}
