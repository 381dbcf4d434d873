/*
 * Creates a new dialog presenter, URL opener, sleeper and clipboard on every call and returns them
 * in one bundle, held by shared pointers.
 */
#include "ui/common/shellservices.h"

#include "ui/common/clipboard.h"
#include "ui/common/dialogpresenter.h"
#include "ui/common/sleeper.h"
#include "ui/common/urlopener.h"

ShellServices ShellServices::system()
{
    ShellServices services;
    services.dialogs = std::make_shared<MessageBoxPresenter>();
    services.urls = std::make_shared<DesktopUrlOpener>();
    services.sleeper = std::make_shared<TimerSleeper>();
    services.clipboard = std::make_shared<SystemClipboard>();
    return services;
}
