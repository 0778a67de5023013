#include "Base/PlainName.h"

#include <algorithm>

bool isPlainName(QStringView text, QStringView alsoAllowed)
{
    if (text.isEmpty() || text.size() > 64)
        return false;
    return std::all_of(text.begin(), text.end(), [alsoAllowed](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')
            || u == u'-' || u == u'_' || alsoAllowed.contains(c);
    });
}
