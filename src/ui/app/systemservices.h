#pragma once

#include "ui/model/shellservices.h"

// The desktop services the application runs with: message boxes, the web browser, precise timers,
// the system clipboard, the file panels. The shell adds the windows once they exist.
ShellServices systemServices();
