#include "screens/shell/PlaceholderScreen.h"

#include "foundation/UIFontQS.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "screens/style/UIViewReelcastStyling.h"

#include <QVBoxLayout>

PlaceholderScreen::PlaceholderScreen(const QString &title, const QString &text, QObject *parent, Look look)
    : QSRotatingVC(parent)
    , text_(text)
    , look_(look)
{
    setTitle(title);
}

void PlaceholderScreen::loadView()
{
    auto *view = new View;
    if (look_ == Look::Blue)
        UIViewReelcastStyling::qsSetBlueBackground(view);
    else
        UIViewReelcastStyling::qsSetBackground(view);
    auto *label = new Label(view);
    label->setTextColor(Qt::white);
    label->setFont(UIFontQS::qsPreferredFontForTextStyle(2));
    label->setText(text_);
    label->setTextAlignment(Qt::AlignCenter);
    label->setNumberOfLines(0);
    // The layout makes the label fill the view, so the centred text stays in the middle when the
    // view is resized.
    auto *layout = new QVBoxLayout(view);
    layout->addWidget(label);
    setView(view);
}
