#pragma once

#include <QObject>

#include <utility>

// The rule of every observed field of a model: assigning an equal value changes nothing and
// signals nothing; another value is stored and `changed` is emitted. Returns whether it changed.
template <typename Owner, typename Field, typename Value>
bool assignObserved(Owner *owner, Field &field, Value &&value, void (Owner::*changed)())
{
    if (field == value)
        return false;
    field = std::forward<Value>(value);
    Q_EMIT(owner->*changed)();
    return true;
}
