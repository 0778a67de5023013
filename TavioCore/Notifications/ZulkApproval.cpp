#include "Notifications/ZulkApproval.h"

#include "Runner/RunnerClient.h"

namespace ZulkApproval {

bool isValidID(const QString& id)
{
    return RunnerClient::isValidID(id);
}

} // namespace ZulkApproval
