#pragma once

#include <QElapsedTimer>

class QKeyEvent;

// The keys of the listing (the table and the grid) as Linux file managers answer them: Return
// and Enter open the selected item, Space previews it, F2 renames it. A Space typed while a name
// is being typed to find a row belongs to the name. GUI thread.
class ListingKeys
{
public:
    enum class Command { None, Open, Preview, Rename };

    // The command of a key press; None for every key the view handles itself.
    Command commandOf(const QKeyEvent *event) const;
    // Call for each search the view's type-ahead makes.
    void typed() { m_lastTyped.start(); }

private:
    bool isTyping() const;

    QElapsedTimer m_lastTyped;
};
