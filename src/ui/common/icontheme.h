#pragma once

// Makes the desktop theme's icons available where the desktop names no theme, or only the bare
// "hicolor" one (offscreen, Xvfb, plain window managers): the installed Adwaita theme is used
// then. A desktop's own theme is left alone. GUI thread, before the first icon is looked up.
void useInstalledIconTheme();
