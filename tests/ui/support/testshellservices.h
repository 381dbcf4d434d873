#pragma once

#include "ui/model/shellservices.h"

#include <memory>

class DialogPresenter;
class Sleeper;
class UrlOpener;

// Desktop services for tests: the given dialogs, web opener and clock, a recording clipboard, and
// no panels or windows unless a test sets them.
ShellServices testShellServices(std::shared_ptr<DialogPresenter> dialogs,
                                std::shared_ptr<UrlOpener> urls, std::shared_ptr<Sleeper> sleeper);
