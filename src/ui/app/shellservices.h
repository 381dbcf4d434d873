#pragma once

#include <memory>

class DialogPresenter;
class Sleeper;
class UrlOpener;

// What the shell needs of the desktop beyond its own widgets: message boxes, the web browser and
// a clock to wait on. The application uses the real ones; tests pass their own. GUI thread.
struct ShellServices
{
    std::shared_ptr<DialogPresenter> dialogs;
    std::shared_ptr<UrlOpener> urls;
    std::shared_ptr<Sleeper> sleeper;

    static ShellServices system();
};
