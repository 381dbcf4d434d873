/*
 * Turns a key press into a listing command without acting on it. Space alone depends on state:
 * whether a type-ahead search ran within the keyboard input interval.
 */
#include "ui/browser/listingkeys.h"

#include <QApplication>
#include <QKeyEvent>

ListingKeys::Command ListingKeys::commandOf(const QKeyEvent *event) const
{
    // Enter on the keypad carries the keypad flag, which must not count as a modifier here.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier)
        return Command::None;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return Command::Open;
    case Qt::Key_Space:
        return isTyping() ? Command::None : Command::Preview;
    case Qt::Key_F2:
        return Command::Rename;
    default:
        return Command::None;
    }
}

bool ListingKeys::isTyping() const
{
    // The views' type-ahead forgets what was typed after the same interval.
    return m_lastTyped.isValid() && m_lastTyped.elapsed() < QApplication::keyboardInputInterval();
}
