#include "screens/style/UIButtonReelcastStyling.h"

#include "foundation/UIButtonQS.h"
#include "platform/ui/Button.h"
#include "screens/style/ReelcastImages.h"
#include "screens/style/UIColorReelcast2Styling.h"

namespace UIButtonReelcastStyling {

namespace {
Button *flexibleButton(const QString &normal, const QString &pressed)
{
    auto *button = new Button;
    const Image background = ReelcastImages::named(normal);
    button->setBackgroundImage(background.stretchable(30, 10), Control::Normal);
    button->setBackgroundImage(ReelcastImages::named(pressed).stretchable(30, 10), Control::Highlighted);
    button->resize(background.size().toSize());
    UIButtonQS::adjustForLocalisation(button);
    return button;
}
} // namespace

Button *flexibleBlueButton()
{
    Button *button = flexibleButton(QStringLiteral("blue_button2.png"), QStringLiteral("blue_button2_pressed.png"));
    // A custom button's title is white unless told otherwise; its tint is the title's white, so a
    // template picture on it shows as its title does rather than blue on blue.
    button->setTitleColor(Qt::white, Control::Normal);
    button->setTintColor(Qt::white);
    return button;
}

Button *flexibleGreyButton()
{
    Button *button = flexibleButton(QStringLiteral("GreyButton.png"), QStringLiteral("GreyButtonPressed.png"));
    button->setTitleColor(UIColorReelcast2Styling::blueReelcast(), Control::Normal);
    button->setTitleColor(Qt::white, Control::Highlighted);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return button;
}

} // namespace UIButtonReelcastStyling
