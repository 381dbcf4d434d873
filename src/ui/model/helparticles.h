#pragma once

#include "ui/model/helptopic.h"

#include <QKeyCombination>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// One content block of a help article. Paragraph, step, bullet, note and warning texts may hold
// inline Markdown (**strong**, *emphasis*, `code`); headings, shortcut rows and link titles are
// plain. Plain value, any thread.
struct HelpBlock
{
    enum class Kind { Paragraph, Heading, Steps, Bullets, Note, Warning, Shortcuts, Link };
    struct Shortcut
    {
        QString keys;
        QString action;
        bool operator==(const Shortcut &) const = default;
    };

    Kind kind = Kind::Paragraph;
    // Paragraph, Heading, Note, Warning; the title of a Link.
    QString text;
    // Steps and Bullets.
    QStringList items;
    QList<Shortcut> shortcuts;
    QUrl url; // Link

    // What help search looks in: the text as stored (markers included), the items joined with
    // spaces, each shortcut row as its keys, a space and its action, a link's title only.
    QString searchableText() const;

    bool operator==(const HelpBlock &) const = default;
};

// A key combination as the menus show it on this desktop ("Ctrl+U"). The views pass Qt Gui's
// native text, which the model cannot reach.
using KeyText = std::function<QString(QKeyCombination)>;

// The topic's article, built afresh on every call, its shortcuts spelled by `keyText`.
QList<HelpBlock> helpBlocks(HelpTopic topic, const KeyText &keyText);
