/*
 * Maps the topic's symbol name to a theme icon name and falls back to the drawn symbol when the
 * table or the current theme has no match.
 */
#include "ui/help/helptopicicon.h"

#include "ui/common/symbolicon.h"

#include <QHash>

QIcon helpTopicIcon(HelpTopic topic, const QColor &tint)
{
    static const QHash<QString, QString> themeNames{
        {QStringLiteral("star"), QStringLiteral("starred-symbolic")},
        {QStringLiteral("key"), QStringLiteral("dialog-password-symbolic")},
        {QStringLiteral("key.horizontal"), QStringLiteral("dialog-password-symbolic")},
        {QStringLiteral("folder"), QStringLiteral("folder-symbolic")},
        {QStringLiteral("arrow.up.arrow.down"),
         QStringLiteral("network-transmit-receive-symbolic")},
        {QStringLiteral("link"), QStringLiteral("insert-link-symbolic")},
        {QStringLiteral("command"), QStringLiteral("input-keyboard-symbolic")},
        {QStringLiteral("lock.shield"), QStringLiteral("channel-secure-symbolic")},
        {QStringLiteral("wrench.and.screwdriver"),
         QStringLiteral("applications-engineering-symbolic")},
    };
    // A symbol missing from the table gives an empty name, which skips the theme.
    const QString name = themeNames.value(symbol(topic));
    // Asked first because fromTheme yields a null icon for an unknown name, which would leave the
    // row or title blank.
    if (!name.isEmpty() && QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name);
    return symbolIcon(symbol(topic), tint);
}
