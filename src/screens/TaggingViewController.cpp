/*
 * Shared tagging screen that lists every known tag with a three-state box worked out from the
 * chosen movies (movies_). Each appearance rebuilds tagState_, an ordered map from tag to -1
 * (some), 0 (none) or 1 (all), and then rebuilds the table rows from it. Row checkbox blocks write
 * 0 or 1 back into tagState_, and the add-tag alert inserts a new tag as 1. Only saveTags writes
 * the states into the movies' own tags.
 */
#include "screens/TaggingViewController.h"

#include "analytics/QSAnalytics.h"
#include "foundation/CheckBox.h"
#include "foundation/ClassyTable.h"
#include "foundation/QSBlockAlertView.h"
#include "foundation/UIControlQSBlockButton.h"
#include "foundation/UIImageConvenience.h"
#include "foundation/UIViewControllerQS.h"
#include "library/controller/MovieController.h"
#include "library/movies/Movie.h"
#include "platform/QsFormat.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "screens/TagCellController.h"
#include "screens/shell/HubController.h"
#include "screens/style/UIButtonReelcastStyling.h"
#include "screens/style/QuellmoorBlueCellStyler.h"
#include "screens/style/UIViewReelcastStyling.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>

QS_DEFINE_LOGGING(TaggingViewController, 7)

namespace {
TaggingViewController *&instance()
{
    static TaggingViewController *screen = nullptr;
    return screen;
}

constexpr int margin = 10;
constexpr QSize minimumButtonSize(100, 40);
} // namespace

TaggingViewController &TaggingViewController::sharedInstance()
{
    // Created on first use and deleted only by resetForTesting, after which the next call makes a
    // fresh screen.
    if (!instance())
        instance() = new TaggingViewController;
    return *instance();
}

void TaggingViewController::resetForTesting()
{
    delete instance();
    instance() = nullptr;
}

void TaggingViewController::loadView()
{
    View *root = UIViewControllerQS::initialiseFlexibleView(this);
    UIViewReelcastStyling::qsSetBlueBackground(root);
    table_ = new ClassyTable(root->rect(), TableView::Style::Plain, root);
    table_->setAllowsSelectionDuringEditing(true);
    QuellmoorBlueCellStyler::styleClassyTable(table_);
    auto *footer = new QWidget;
    // The footer reserves room so the last rows can scroll clear of the buttons laid over the
    // table's bottom edge.
    footer->setFixedHeight(footerHeight);
    table_->setTableFooterView(footer);

    // The tap blocks hold the screen through a QPointer, so a tap after the screen is deleted does
    // nothing.
    QPointer<TaggingViewController> self(this);
    auto makeButton = [root, self](const QString &title, const QString &image, int imageInset,
                                   void (TaggingViewController::*action)()) {
        Button *button = UIButtonReelcastStyling::flexibleBlueButton();
        button->setParent(root);
        button->setTitle(title);
        // The insets space the title from its picture; without one they would only squeeze it.
        const Image picture = UIImageConvenience::templateImageNamed(image);
        if (!picture.isNull()) {
            button->setImage(picture);
            button->setTitleEdgeInsets(QMargins(10, 0, 0, 0));
            button->setImageEdgeInsets(QMargins(imageInset, 0, 0, 0));
        }
        UIControlQSBlockButton::setTapBlock(button, [self, action] {
            if (self)
                (self.data()->*action)();
        });
        return button;
    };
    tagButton_ = makeButton(QStringLiteral("Tag"), QStringLiteral("tag_plus.png"), -10, &TaggingViewController::addTagAlert);
    saveButton_ = makeButton(QStringLiteral("Save"), QStringLiteral("tag_save.png"), -5, &TaggingViewController::saveTags);
    // Tag is as large as Save; both leave room for the title's inset beside the image.
    const QSize size = saveButton_->sizeHint().expandedTo(tagButton_->sizeHint()).expandedTo(minimumButtonSize);
    tagButton_->setFixedSize(size);
    saveButton_->setFixedSize(size);

    // The buttons lie over the table's footer space.
    auto *grid = new QGridLayout(root);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(table_, 0, 0);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(margin, 0, margin, margin);
    buttons->addWidget(tagButton_);
    buttons->addStretch(1);
    buttons->addWidget(saveButton_);
    // The buttons share the table's grid cell, aligned to the bottom, so they float over it rather
    // than below it.
    grid->addLayout(buttons, 0, 0, Qt::AlignBottom);
}

void TaggingViewController::viewDidLoad()
{
    QSRotatingVC::viewDidLoad();
    setTitle(QStringLiteral("Select Tags"));
}

void TaggingViewController::viewWillAppear(bool animated)
{
    QSRotatingVC::viewWillAppear(animated);
    QSAnalytics::trackScreen(QStringLiteral("TaggingViewController"));
    // Rebuilding from the movies here drops any taps that were not saved before the screen last
    // closed.
    initialiseTagsAndTagState();
    initialiseStructure();
    table_->setEditing(true);
}

QString TaggingViewController::statesDescription() const
{
    QStringList parts;
    for (const QString &tag : tagState_.allKeys())
        parts << qsFormat("%@ = %d", tag, tagState_.objectForKey(tag).toInt());
    return QStringLiteral("{") + parts.join(QStringLiteral(", ")) + QStringLiteral("}");
}

void TaggingViewController::initialiseTagsAndTagState()
{
    tagState_ = QSOrderedMutableDictionary();
    QList<QSet<QString>> movieTags;
    for (const auto &movie : movies_)
        movieTags << (movie ? movie->tags() : QSet<QString>());
    for (const QString &tag : MovieController::sharedInstance().allTags()) {
        bool someHave = false;
        bool someLack = false;
        for (const QSet<QString> &tags : movieTags) {
            (tags.contains(tag) ? someHave : someLack) = true;
            if (someHave && someLack)
                break;
        }
        tagState_.setObject(someHave && someLack ? -1 : (someHave ? 1 : 0), tag);
    }
    QSLogInfo("tags initialised: %@", statesDescription());
}

void TaggingViewController::initialiseStructure()
{
    // Calling view() makes sure loadView has run, so table_ exists before it is filled.
    view();
    table_->clearContents();
    table_->addSection(QString());
    auto template_ = TagCellController::create();
    template_->setSelectionStyle(TableViewCell::SelectionStyle::Blue);
    QPointer<TaggingViewController> self(this);
    for (const QString &tag : tagState_.allKeys()) {
        // Each row is a copy of the template, so the blue selection style carries over to every
        // row.
        auto row = std::static_pointer_cast<TagCellController>(template_->copy());
        row->setTitle(tag);
        const int state = tagState_.objectForKey(tag).toInt();
        row->setTagState(state < 0 ? TagCellController::SomeState : unsigned(state));
        // The row holds itself only weakly in its own tap block, so the block does not keep its
        // row alive.
        const std::weak_ptr<TagCellController> weakRow = row;
        row->setTapBlock([weakRow] {
            if (auto strong = weakRow.lock())
                strong->toggleCheckbox();
        });
        // Only taps reach this block, so a -1 tag stays -1 in tagState_ until its box is tapped.
        row->setCheckboxBlock([self, tag](bool selected) {
            if (!self)
                return;
            self->tagState_.setObject(selected ? 1 : 0, tag);
            QSLogInfo("tags: %@", self->statesDescription());
        });
        table_->addRow(row);
    }
    table_->reloadData();
}

void TaggingViewController::addTagAlert()
{
    // "Cancel" is button 0 and "Add" is button 1, the only index the click handler acts on.
    auto *alert = new AlertView(QStringLiteral("Add a tag"), QString(), {QStringLiteral("Cancel"), QStringLiteral("Add")}, 0,
                                Window::keyWindow());
    alert->setStyle(AlertView::Style::PlainTextInput);
    // When the alert cannot be shown it is deleted at once, and no handler is set.
    if (!alert->showAlert(true)) {
        QSLogError("no window to ask for a tag");
        alert->deleteLater();
        return;
    }
    // If the field is gone by the time of the click, an empty string is passed on, which brings up
    // the "longer name" alert.
    QPointer<QLineEdit> field = alert->textFieldAtIndex(0);
    QPointer<TaggingViewController> self(this);
    alert->setClickHandler([self, field](int index) {
        if (index == 1 && self)
            self->validateAddTag(field ? field->text() : QString());
    });
}

void TaggingViewController::validateAddTag(const QString &text)
{
    // Only an empty name is refused; a name made of spaces passes.
    if (text.isEmpty()) {
        QSBlockAlertView::alertWithTitle(QStringLiteral("Doh!"), QStringLiteral("Please provide a longer name"),
                                         QStringLiteral("Ok"))
            ->show();
        return;
    }
    // The new tag is marked 1, so Save adds it to every chosen movie. The table is rebuilt from
    // tagState_ rather than from the movies, so earlier taps are kept.
    tagState_.setObject(1, text, 0);
    initialiseStructure();
    QSLogInfo("tag added: %@", text);
}

void TaggingViewController::saveTags()
{
    for (const auto &movie : movies_) {
        if (!movie)
            continue;
        QSet<QString> tags = movie->tags();
        for (const QString &tag : tagState_.allKeys()) {
            const int state = tagState_.objectForKey(tag).toInt();
            // State 0 removes the tag and 1 adds it. A -1 tag leaves each movie's own choice as it
            // was.
            if (state == 0)
                tags.remove(tag);
            else if (state == 1)
                tags.insert(tag);
        }
        // Every non-null movie gets setTags, even one whose tags did not change.
        movie->setTags(tags);
    }
    HubController::sharedInstance().hideDrawersAndPopovers();
}
