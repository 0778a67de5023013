#pragma once

#include "Base/Failure.h"

// What the link store and the export reader throw; description() is the French text.
class LinkFailure : public MessageFailure {
public:
    using MessageFailure::MessageFailure;
};
