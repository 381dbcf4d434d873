#pragma once

#include "ui/model/shellservices.h"

// The desktop services the application runs with: message boxes, the web browser, precise timers,
// the system clipboard. The shell adds the panels and windows once its windows exist.
ShellServices systemServices();
