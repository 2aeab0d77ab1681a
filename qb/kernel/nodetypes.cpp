// The node type data table: bucket class, attach link class and node kind of each node type.
#include "kernel/nodetypes.h"

// Rows may stand in any order because the lookup compares ids. The parent column has to agree with
// the nesting in noderecords.h, for instance MachineDelta with Machine. The array size is fixed: a
// row beyond NodeTypeCount does not compile, while a missing one leaves a row of zeros at the end.
const NodeTypeInfo NodeTypeTable[NodeTypeCount] = {
    {ClassSupply, ClassNode, ClassSupplyBkt, ClassAttachLink, NodeKindSupply},
    {ClassMachine, ClassNode, ClassMachineBkt, ClassAttachLink, NodeKindResource},
    {ClassDemand, ClassNode, ClassDemandBkt, ClassAttachLink, NodeKindDemand},
    {ClassWorking, ClassNode, ClassWorkingBkt, ClassAttachLink, NodeKindTransit},
    {ClassReplicator, ClassNode, ClassReplicatorBkt, ClassAttachLink, NodeKindTransit},
    {ClassStock, ClassNode, ClassStockBkt, ClassAttachLink, NodeKindTransit},
    {ClassController, ClassNode, ClassControllerBkt, ClassCALink, NodeKindController},
    {ClassControllerSingle, ClassController, ClassControllerBkt, ClassCALink, NodeKindControllerSingle},
    {ClassProcess, ClassNode, ClassProcessBkt, ClassPALink, NodeKindProcess},
    {ClassBlender, ClassNode, ClassBlenderBkt, ClassBlenderLink, NodeKindBlender},
    {ClassBlock, ClassNode, ClassBlockBkt, ClassBALink, NodeKindProcess},
    {ClassStorage, ClassNode, ClassStorageBkt, ClassAttachLink, NodeKindStorage},
    {ClassStorageDemand, ClassStorage, ClassStorageDemandBkt, ClassAttachLink, NodeKindStorage},
    {ClassStorageCover, ClassStorage, ClassStorageCoverBkt, ClassAttachLink, NodeKindStorage},
    {ClassStorageCoverLocal, ClassStorage, ClassStorageCoverLocalBkt, ClassAttachLink, NodeKindStorage},
    {ClassDelay, ClassNode, ClassDelayBkt, ClassAttachLink, NodeKindTransit},
    {ClassMachineDelta, ClassMachine, ClassMachineDeltaBkt, ClassAttachLink, NodeKindResource},
    {ClassLimiter, ClassNode, ClassLimiterBkt, ClassCALink, NodeKindController},
    {ClassBatch, ClassNode, ClassBatchBkt, ClassAttachLink, NodeKindBatch},
    {ClassMonitor, ClassNode, ClassMonitorBkt, ClassAttachLink, NodeKindDemand},
    {ClassPromotion, ClassNode, ClassPromotionBkt, ClassAttachLink, NodeKindPromotion},
    {ClassSeparator, ClassNode, ClassSeparatorBkt, ClassSeparatorLink, NodeKindSeparator},
    {ClassCrew, ClassNode, ClassCrewBkt, ClassAttachLink, NodeKindResource},
    {ClassTool, ClassNode, ClassToolBkt, ClassAttachLink, NodeKindResource},
};

// Compares the exact id and does not climb to the parent, so ClassNode, which appears only in the
// parent column, finds nothing. The result points into the constant table: it stays valid for the
// whole run and must not be freed.
const NodeTypeInfo* FindNodeType(int32_t classId) {
    for (const NodeTypeInfo& t : NodeTypeTable)
        if (t.classId == classId) return &t;
    // Bucket, link and arc classes end here too, so test the result before reading a column.
    return nullptr;
}
