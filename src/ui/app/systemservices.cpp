/*
 * Fills each service by name, so the order of the struct's fields does not matter here. Every call
 * makes new objects, which copies of the returned struct share.
 */
#include "ui/app/systemservices.h"

#include "core/async/sleeper.h"
#include "ui/common/dialogpresenter.h"
#include "ui/common/systemclipboard.h"
#include "ui/common/systemfilepanels.h"
#include "ui/common/urlopener.h"

ShellServices systemServices()
{
    ShellServices services;
    services.dialogs = std::make_shared<MessageBoxPresenter>();
    services.urls = std::make_shared<DesktopUrlOpener>();
    services.sleeper = std::make_shared<TimerSleeper>();
    services.clipboard = std::make_shared<SystemClipboard>();
    services.panels = std::make_shared<SystemFilePanels>();
    return services;
}
