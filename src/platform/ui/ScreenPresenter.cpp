/*
 * Holds the installed presenter in one file-level pointer: setCurrent() replaces it and current()
 * reads it.
 */
#include "platform/ui/ScreenPresenter.h"

namespace {
ScreenPresenter *installed = nullptr;
} // namespace

ScreenPresenter *ScreenPresenter::current()
{
    return installed;
}

void ScreenPresenter::setCurrent(ScreenPresenter *presenter)
{
    installed = presenter;
}
