// Keys of the process package's records.
#include "connector/parseStates/processrecords.h"

#include "connector/parseStates/connectorparameters.h"

namespace tav {

// The order of the parts belongs to the key: with "|" as concatenator, branch "B1" and operation
// "OP5" give "B1|OP5", so code that looks up either bill must pass the codes in this order.
std::string BranchOperationKey(const std::string& branchCode, const std::string& operationCode)
{
    return branchCode + ConnectorParameters::Instance().concatenator + operationCode;
}

std::string ResourceSetKey(const ResourceSetData& resourceSet)
{
    return resourceSet.operationCode + ConnectorParameters::Instance().concatenator + resourceSet.resourceSetCode;
}

std::string OperationBorKey(const OperationBorData& bor)
{
    const std::string& c = ConnectorParameters::Instance().concatenator;
    // The resource set code is left out because these keys index the bors map inside one resource
    // set.
    return bor.branchCode + c + bor.operationCode + c + bor.resourceGroupName;
}

}  // namespace tav
