#pragma once

#include <QList>
#include <QString>

#include <optional>

// How the browser presents a listing: the table of the listed level, the icons grid, or the table
// with every folder unfolded. Raw values "list", "icons", "tree" (also what is stored under the
// user default "browserViewMode"). Plain value, any thread.
enum class BrowserViewMode { List, Icons, Tree };

// Every mode, in menu and picker order.
QList<BrowserViewMode> allBrowserViewModes();
QString rawValue(BrowserViewMode mode);
// Exactly one of the three raw values (case-sensitive, no trimming), else absent.
std::optional<BrowserViewMode> browserViewModeFromRawValue(const QString &raw);
