#include "Actions/Turn.h"

Turn::Turn(Role role, QString initialText)
    : text(std::move(initialText))
    , m_id(QUuid::createUuid())
    , m_role(role)
{
}
