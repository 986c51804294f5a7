#include "foundation/CheckBox.h"

#include "platform/ui/ControlEvents.h"

CheckBox::CheckBox(QWidget *parent) : Button(parent)
{
    setup();
}

std::shared_ptr<CheckBox> CheckBox::checkBoxWithFrame(const QRect &frame)
{
    auto box = std::make_shared<CheckBox>();
    box->setGeometry(frame);
    return box;
}

void CheckBox::setup()
{
    setImageContentMode(4); // centre
    setTintColor(Qt::white);
    setBackgroundImage(Image::named(QStringLiteral("glossy.png")), Normal);
    setShowsTouchWhenHighlighted(true);
    setImage(Image::named(QStringLiteral("glossyChecked.png")), Selected);
    setImage(Image(), Highlighted);
    setImage(Image(), Normal);
    // Registered first, so every later tap action reads the flipped state.
    addTarget(this, ControlEvent::TouchUpInside, [this] { checkboxPressed(); });
}

void CheckBox::checkboxPressed()
{
    setSelected(!isSelected());
}

void CheckBox::setBoxHidden(bool hidden)
{
    boxHidden_ = hidden;
    // A box outside any view must not become a window of its own.
    if (parentWidget())
        setVisible(!hidden);
}

QSize CheckBox::intrinsicContentSize() const
{
    const Image background = backgroundImage(Normal);
    if (background.isNull())
        return {-1, -1};
    return background.size().toSize();
}
