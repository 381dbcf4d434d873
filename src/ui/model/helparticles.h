#pragma once

#include "ui/model/helptopic.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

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

// The topic's article, built afresh on every call. Key names are the ones the menus show on this
// desktop ("Ctrl+U").
QList<HelpBlock> helpBlocks(HelpTopic topic);
