#pragma once

#include <memory>

class Clipboard;
class DialogPresenter;
class FilePanels;
class Sleeper;
class UrlOpener;
class Windows;

// What models and views need of the desktop beyond their own widgets: message boxes, the web
// browser, a clock to wait on, the clipboard, the open panels and the application's windows. The
// application uses the real ones; tests pass their own. GUI thread.
struct ShellServices
{
    std::shared_ptr<DialogPresenter> dialogs;
    std::shared_ptr<UrlOpener> urls;
    std::shared_ptr<Sleeper> sleeper;
    std::shared_ptr<Clipboard> clipboard;
    std::shared_ptr<FilePanels> panels;
    // Set by the shell once its window router exists.
    std::shared_ptr<Windows> windows;
};
