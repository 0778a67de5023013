#pragma once

#include <QString>

// The agent runner's approval requests, as notifications name them.
namespace ZulkApproval {
// 1 to 64 ASCII letters, digits, "-" or "_": the rule for run and approval ids from tags.
bool isValidID(const QString& id);
} // namespace ZulkApproval
