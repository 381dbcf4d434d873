/*
 * Makes a new presenter, URL opener and timer sleeper, in field order, on each call.
 */
#include "ui/app/shellservices.h"

#include "ui/common/dialogpresenter.h"
#include "ui/common/sleeper.h"
#include "ui/common/urlopener.h"

ShellServices ShellServices::system()
{
    return {std::make_shared<MessageBoxPresenter>(), std::make_shared<DesktopUrlOpener>(),
            std::make_shared<TimerSleeper>()};
}
