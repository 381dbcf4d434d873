/*
 * Bundles the given dialogs, URL opener and sleeper with a newly made recording clipboard, so no
 * two calls share one, and leaves the other services at their defaults.
 */
#include "ui/support/testshellservices.h"

#include "ui/support/recordingclipboard.h"

ShellServices testShellServices(std::shared_ptr<DialogPresenter> dialogs,
                                std::shared_ptr<UrlOpener> urls, std::shared_ptr<Sleeper> sleeper)
{
    ShellServices services;
    services.dialogs = std::move(dialogs);
    services.urls = std::move(urls);
    services.sleeper = std::move(sleeper);
    services.clipboard = std::make_shared<RecordingClipboard>();
    return services;
}
