/*
 * Makes image views from named images, either stretchable between cap insets or scale-to-fill with
 * a given autoresizing mask; each view is created with new and handed to the caller.
 */
#include "foundation/UIImageViewQS.h"

#include "foundation/UIImageConvenience.h"
#include "platform/QsFormat.h"
#include "platform/ui/ImageView.h"

#include <QDebug>

namespace UIImageViewQS {

ImageView *stretchableImageViewWithImageNamed(const QString &name, const QMargins &capInsets)
{
    return new ImageView(UIImageConvenience::stretchableImageNamed(name, capInsets));
}

ImageView *imageViewWithImageNamed(const QString &name, unsigned autoresizing)
{
    const Image image = Image::named(name);
    // A missing image is only logged, and the view is still built around the null image.
    if (image.isNull())
        qInfo().noquote() << qsFormat("Image not found for %@", name);
    auto *view = new ImageView(image);
    view->setAutoresizingMask(autoresizing);
    view->setContentMode(ImageView::ContentMode::ScaleToFill);
    return view;
}

} // namespace UIImageViewQS
