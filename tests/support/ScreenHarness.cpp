/*
 * Builds an offscreen window for screen tests, with animations off, the device idiom chosen from
 * the size, a modal presenter installed as current and a navigation stack over a placeholder root.
 * Screens are pushed or presented through it, each call followed by an event pass. The destructor
 * unwinds, then undoes the setup.
 */
#include "support/ScreenHarness.h"

#include "platform/DeviceProfile.h"
#include "platform/ui/Animations.h"
#include "platform/ui/ModalPresenter.h"
#include "platform/ui/Window.h"
#include "screens/shell/PlaceholderScreen.h"
#include "screens/shell/QSNavigationController.h"
#include "support/ScreenshotWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>

ScreenHarness::ScreenHarness(const QSize &size)
{
    Animations::setEnabled(false);
    DeviceProfile::sharedInstance().setIdiom(DeviceProfile::idiomForSize(size));
    window_ = std::make_unique<Window>();
    window_->resize(size);
    presenter_ = std::make_unique<ModalPresenter>(window_.get());
    ScreenPresenter::setCurrent(presenter_.get());
    root_ = new PlaceholderScreen(QStringLiteral("Root"), QStringLiteral("root"));
    nav_ = new QSNavigationController(root_);
    window_->setRootScreen(nav_);
    window_->makeKeyAndVisible();
    // A window that is never exposed only raises a warning, so the test goes on with it.
    if (!QTest::qWaitForWindowExposed(window_.get()))
        qWarning("the test window was not exposed");
}

ScreenHarness::~ScreenHarness()
{
    unwind();
    window_->hide();
    // The window lets go of the stack before nav_ and root_ are deleted, so it never holds a
    // deleted screen.
    window_->setRootScreen(nullptr);
    ScreenPresenter::setCurrent(nullptr);
    delete nav_;
    delete root_;
    window_.reset();
    presenter_.reset();
    Animations::setEnabled(true);
}

void ScreenHarness::push(Screen *screen)
{
    nav_->pushViewController(screen, false, 1);
    QCoreApplication::processEvents();
}

void ScreenHarness::presentInStack(Screen *screen)
{
    nav_->pushModalViewController(screen, true, false);
    QCoreApplication::processEvents();
}

void ScreenHarness::unwind()
{
    // The top screen's presented screen goes before the stack's own, then the pushed screens are
    // popped.
    if (Screen *top = nav_->topViewController(); top && top->presentedScreen())
        top->dismissScreen(false);
    if (nav_->presentedScreen())
        nav_->dismissScreen(false);
    nav_->popToRootViewController(false);
    QCoreApplication::processEvents();
}

bool ScreenHarness::screenshot(const QString &name) const
{
    // A width of 768 or more counts as tablet: at 1024 this writes name-tablet.png, at 375
    // name-phone.png.
    const QString suffix = window_->width() >= 768 ? QStringLiteral("-tablet.png") : QStringLiteral("-phone.png");
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    return window_->grab().save(QDir(ScreenshotWriter::folder()).filePath(name + suffix));
}
