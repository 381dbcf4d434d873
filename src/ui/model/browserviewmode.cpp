/*
 * Converts view modes to their raw strings and back; the way back searches allBrowserViewModes(),
 * so a new mode must be added to that list as well as to the switch.
 */
#include "ui/model/browserviewmode.h"

QList<BrowserViewMode> allBrowserViewModes()
{
    return {BrowserViewMode::List, BrowserViewMode::Icons, BrowserViewMode::Tree};
}

QString rawValue(BrowserViewMode mode)
{
    switch (mode) {
    case BrowserViewMode::List:
        return QStringLiteral("list");
    case BrowserViewMode::Icons:
        return QStringLiteral("icons");
    case BrowserViewMode::Tree:
        return QStringLiteral("tree");
    }
    // Reached only for a value outside the enumerators.
    return {};
}

std::optional<BrowserViewMode> browserViewModeFromRawValue(const QString &raw)
{
    for (const BrowserViewMode mode : allBrowserViewModes()) {
        if (rawValue(mode) == raw)
            return mode;
    }
    return std::nullopt;
}
