#pragma once

#include <QtGlobal>

#include <utility>

// Stores a published field's new value and emits the owner's signal for it, only on a change.
template<typename Owner, typename T>
void publish(Owner* owner, T& field, T value, void (Owner::*changed)())
{
    if (field == value)
        return;
    field = std::move(value);
    Q_EMIT(owner->*changed)();
}
