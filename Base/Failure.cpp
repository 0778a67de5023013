#include "Base/Failure.h"

const char* Failure::what() const noexcept
{
    m_what = description().toUtf8();
    return m_what.constData();
}
