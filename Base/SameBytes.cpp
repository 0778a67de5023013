#include "Base/SameBytes.h"

bool sameBytes(QByteArrayView expected, QByteArrayView given)
{
    unsigned char difference = expected.size() == given.size() ? 0 : 1;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const char other = i < given.size() ? given[i] : 0;
        difference |= static_cast<unsigned char>(expected[i] ^ other);
    }
    return difference == 0;
}
