#include "Actions/Turn.h"

using namespace Qt::StringLiterals;

Turn::Turn(Role role, QString initialText) : text(std::move(initialText)), m_id(QUuid::createUuid()), m_role(role)
{
}

QString toString(Provider provider)
{
    return provider == Provider::claude ? u"claude"_s : u"local"_s;
}

template<> std::optional<Provider> fromString<Provider>(const QString& raw)
{
    if (raw == u"local")
        return Provider::local;
    if (raw == u"claude")
        return Provider::claude;
    return std::nullopt;
}
