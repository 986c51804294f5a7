#include "screens/shell/PlaceholderScreen.h"

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <QVBoxLayout>

PlaceholderScreen::PlaceholderScreen(const QString &title, const QString &text, QObject *parent)
    : QSRotatingVC(parent)
    , text_(text)
{
    setTitle(title);
}

void PlaceholderScreen::loadView()
{
    auto *view = new View;
    view->setBackgroundColor(Qt::white);
    auto *label = new Label(view);
    label->setText(text_);
    label->setTextAlignment(Qt::AlignCenter);
    label->setNumberOfLines(0);
    auto *layout = new QVBoxLayout(view);
    layout->addWidget(label);
    setView(view);
}
