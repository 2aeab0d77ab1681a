// Inventory safety target states: reading the plans' targets into one node per branch and item,
// and writing them onto the storage nodes, bounded by the storage levels.
#include "connector/parseStates/safetystates.h"

#include "connector/parseStates/cmdline.h"
#include "connector/parseStates/connectorparameters.h"
#include "foundation/util/connectorlog.h"

namespace tav {

// Merges the safety targets of up to three plans into one node per branch and item, then writes
// them as "addnode" lines when the extract ends. Each target's plan name becomes a set of flags
// that is handed down to its buckets, where the flags decide which quantities a value fills. All
// levels work on the node map of the top state, so several plans can fill different fields of the
// same bucket. The storage nodes and the connector parameters must be filled beforehand, since
// plan names, node type and limits come from them.
InventorySafetyTargetsState::InventorySafetyTargetsState(std::ostream& out, const StorageNodeRegistry& storageNodes,
                                                         const NameHandler& nameHandler)
    : XmlImportState("vopr-extract"), mOut(out), storageCopy(storageNodes), mNameHandler(nameHandler)
{
}

void InventorySafetyTargetsState::OnStartElement()
{
    if (IsElement("inventorySafetyTargetList"))
        (new InventorySafetyTargetsListState(this, &safetyNodes))->Push(mpStatePath);
}

// Writing waits for the end of the extract because a later target may still add another plan's
// value to a bucket already read. The warning is given only if a base safety plan is configured
// and no target of it with a detail list was met.
void InventorySafetyTargetsState::OnEndElement()
{
    if (!IsElement("vopr-extract"))
        return;
    WriteSafetyTargets();
    const std::string& base = ConnectorParameters::Instance().baseSafety;
    if (!baseSafetySeen && !base.empty())
        ConnectorLog::Warning(1, "Plan " + base + " for base safety does not exist.");
    mOut.flush();
}

void InventorySafetyTargetsState::WriteSafetyTargets()
{
    const ConnectorParameters& parameters = ConnectorParameters::Instance();
    const std::string& c = parameters.concatenator;
    const bool storage = parameters.storageNodeType == "Storage";
    for (auto& [key, node] : safetyNodes) {
        // The id that is written carries the storage class, but the lookup below uses the key
        // without it.
        const std::string id = node.GetIntegrationId() + c + node.storageClass;
        node.name = mNameHandler.BranchName(node.branchCode) + c + mNameHandler.CommodityName(node.itemCode) + c +
                    node.storageClass;
        // Targets never create storage: a branch and item without a storage node gets one warning,
        // and all its periods are skipped.
        const auto found = storageCopy.find(node.integrationId);
        if (found == storageCopy.end()) {
            ConnectorLog::Warning(1, "Unmatched Safety stock target to existing storage at <" + node.itemCode +
                                         "> <" + node.branchCode + ", data will be ignored.");
            continue;
        }
        const std::list<BucketData>& levels = found->second.buckets;
        // The search starts after the last match: lists in the same period order take one step each.
        auto next = levels.begin();
        for (auto s = node.buckets.begin(); s != node.buckets.end(); ++s) {
            // A target is bounded by the storage levels of its own period; a period the storage node
            // lacks gets no line. With constant buckets both nodes stand in the model by their first
            // bucket only, so the first target meets the first levels.
            const BucketData* level = nullptr;
            // Periods are not compared here, so the first target is checked against the first
            // levels even when their dates differ.
            if (parameters.useConstantBuckets) {
                if (!levels.empty())
                    level = &levels.front();
            } else {
                // Tries each level at most once, wrapping at the end. With levels P1, P2, P3 and
                // targets P1, P3, the first target takes one step and the second takes two. A miss
                // goes full circle and leaves the search position where it was, so the next target
                // loses nothing.
                for (size_t tried = 0; tried < levels.size(); ++tried) {
                    if (next == levels.end())
                        next = levels.begin();
                    const BucketData& candidate = *next++;
                    if (candidate.SamePeriod(*s)) {
                        level = &candidate;
                        break;
                    }
                }
            }
            if (!level) {
                // Not to be lost unseen: the storage node has no period to hold the target.
                ConnectorLog::Warning(1, "Safety Stock Target without storage period for Storage at <" +
                                             node.itemCode + "> <" + node.branchCode + "> <" + s->Period() +
                                             ">, data will be ignored");
                // Only the first target counts with constant buckets, so there is nothing further
                // to try.
                if (parameters.useConstantBuckets)
                    break;
                continue;
            }
            CmdLine line = CmdLineBegin("addnode");
            CmdLineAddTaggedValue(line, "type", parameters.storageNodeType);
            CmdLineAddTaggedValue(line, "name", node.GetName());
            CmdLineAddTaggedValue(line, "integrationId", id);
            CmdLineAddTaggedValue(line, "Category", "Inventory");
            // With constant buckets the line stands for the whole node and names no period.
            if (!parameters.useConstantBuckets)
                CmdLineAddTaggedValue(line, "period", s->Period());
            bool write = true;
            if (storage) {
                const double v = s->safety;
                // Both limits are allowed: with a maximum of 100, targets 0 and 100 are kept while
                // -1 and 100.5 are refused. A refused base target drops the whole line, including
                // the two alternative values.
                if (v < 0 || v > level->Maximum()) {
                    ConnectorLog::Warning(1, std::string("Safety Stock Target ") + (v < 0 ? "< 0" : "> Max") +
                                                 " for Storage at <" + node.itemCode + "> <" + node.branchCode +
                                                 "> <" + s->Period() + ">, data will be ignored");
                    write = false;
                } else {
                    // A minimum above the target is lowered to it: minimum 50 and target 30 write
                    // storagemin 30 and safety 30. A minimum at or below the target gets no tag.
                    if (level->Minimum() > v)
                        CmdLineAddTaggedValue(line, "storagemin", v);
                    CmdLineAddTaggedValue(line, "safety", v);
                    // In safety nodes the two demand fields hold the values of the safetyStock1
                    // and safetyStock2 plans. They are written without being compared with the
                    // storage levels.
                    CmdLineAddTaggedValue(line, "safety1", s->demand1Quantity);
                    CmdLineAddTaggedValue(line, "safety2", s->demand2Quantity);
                }
            } else {
                // These values come from "safetyCoverage" and not from a stock level, so the
                // storage minimum and maximum are not applied to them. A matching storage period
                // is still required.
                CmdLineAddTaggedValue(line, "safetycover", s->safety);
                CmdLineAddTaggedValue(line, "safetycover1", s->demand1Quantity);
                CmdLineAddTaggedValue(line, "safetycover2", s->demand2Quantity);
            }
            if (write)
                CmdLineWrite(line, mOut);
            if (parameters.useConstantBuckets)
                break;
        }
    }
}

InventorySafetyTargetsListState::InventorySafetyTargetsListState(InventorySafetyTargetsState* pTop,
                                                                 SafetyNodeMap* pNodes)
    : XmlImportState("inventorySafetyTargetList"), mpTop(pTop), mpNodes(pNodes)
{
}

void InventorySafetyTargetsListState::OnStartElement()
{
    if (IsElement("inventorySafetyTarget"))
        (new InventorySafetyTargetsEachState(mpTop, mpNodes))->Push(mpStatePath);
}

InventorySafetyTargetsEachState::InventorySafetyTargetsEachState(InventorySafetyTargetsState* pTop,
                                                                 SafetyNodeMap* pNodes)
    : XmlImportState("inventorySafetyTarget"), mpTop(pTop), mpNodes(pNodes)
{
}

// The flags are passed by value at this point, so planName has to come before the detail list; a
// name read afterwards would not reach the buckets.
void InventorySafetyTargetsEachState::OnStartElement()
{
    if (!IsElement("inventorySafetyTargetDetailList"))
        return;
    if (planFlags & kBaseSafetyPlan)
        mpTop->baseSafetySeen = true;
    (new InventorySafetyTargetsDetailListState(mpNodes, planFlags))->Push(mpStatePath);
}

void InventorySafetyTargetsEachState::OnEndElement()
{
    if (!IsElement("planName"))
        return;
    const ConnectorParameters& parameters = ConnectorParameters::Instance();
    const std::string& plan = Text();
    // A plan parameter left empty names no plan: a target without a plan name is of none of them.
    if (plan.empty())
        return;
    // The three tests are independent because one plan may serve several roles: if baseSafety and
    // safetyStock1 both name "P1", both flags are set and each value is stored twice.
    if (plan == parameters.baseSafety)
        planFlags |= kBaseSafetyPlan;
    if (plan == parameters.safetyStock1)
        planFlags |= kSafetyStock1Plan;
    if (plan == parameters.safetyStock2)
        planFlags |= kSafetyStock2Plan;
}

InventorySafetyTargetsDetailListState::InventorySafetyTargetsDetailListState(SafetyNodeMap* pNodes,
                                                                             std::uint32_t planFlags)
    : XmlImportState("inventorySafetyTargetDetailList"), mpNodes(pNodes), planFlags(planFlags)
{
}

void InventorySafetyTargetsDetailListState::OnStartElement()
{
    if (IsElement("inventorySafetyTargetDetail"))
        (new InventorySafetyTargetsDetailEachState(mpNodes, planFlags))->Push(mpStatePath);
}

InventorySafetyTargetsDetailEachState::InventorySafetyTargetsDetailEachState(SafetyNodeMap* pNodes,
                                                                             std::uint32_t planFlags)
    : XmlImportState("inventorySafetyTargetDetail"), mpNodes(pNodes), planFlags(planFlags)
{
    node.Clear();
}

// The key is built from the codes read so far, so itemCode and branchCode must precede the bucket
// list.
void InventorySafetyTargetsDetailEachState::OnStartElement()
{
    if (!IsElement("bucketList"))
        return;
    node.integrationId = node.Concatenate(node.branchCode, node.itemCode);
    // emplace returns the node already held for this branch and item, if there is one. That is how
    // the targets of different plans come together; the local node is only the pattern for a new
    // entry.
    StorageNode& target = mpNodes->emplace(node.integrationId, node).first->second;
    (new InventorySafetyTargetsBucketListState(&target, planFlags))->Push(mpStatePath);
}

void InventorySafetyTargetsDetailEachState::OnEndElement()
{
    if (IsElement("itemCode")) {
        node.itemCode = Text();
    } else if (IsElement("branchCode")) {
        node.branchCode = Text();
        // The class is fixed here and not read from the document; it later becomes the last part
        // of the written name and id.
        node.storageClass = "Standard";
    }
}

InventorySafetyTargetsBucketListState::InventorySafetyTargetsBucketListState(StorageNode* pTarget,
                                                                             std::uint32_t planFlags)
    : XmlImportState("bucketList"), mpTarget(pTarget), planFlags(planFlags)
{
}

// Finds or adds the bucket of this start date, so a node holds one bucket per period however many
// plans mention it. Base safety 20 and safetyStock1 30 for the same date end in one bucket and
// later in one line.
void InventorySafetyTargetsBucketListState::OnStartElement()
{
    if (!IsElement("bucket"))
        return;
    BucketData bucket;
    bucket.SetPeriod(XmlGetRequiredAttribute(Attributes(), "startDate"));
    BucketData* pBucket = nullptr;
    for (BucketData& held : mpTarget->buckets) {
        if (held.SamePeriod(bucket)) {
            pBucket = &held;
            break;
        }
    }
    // The pointer leads into the node's own list, so the child state writes straight into the
    // stored bucket.
    if (!pBucket)
        pBucket = &mpTarget->buckets.emplace_back(bucket);
    (new InventorySafetyTargetsEachPeriodState(pBucket, planFlags))->Push(mpStatePath);
}

InventorySafetyTargetsEachPeriodState::InventorySafetyTargetsEachPeriodState(BucketData* pBucket,
                                                                             std::uint32_t planFlags)
    : XmlImportState("bucket"), mpBucket(pBucket), planFlags(planFlags)
{
}

// The storage node type decides which child element is read: "safetyLevel" for "Storage",
// "safetyCoverage" otherwise. The other element is passed over without a warning.
void InventorySafetyTargetsEachPeriodState::OnEndElement()
{
    const bool storage = ConnectorParameters::Instance().storageNodeType == "Storage";
    const char* element = storage ? "safetyLevel" : "safetyCoverage";
    if (!IsElement(element))
        return;
    // Empty text is not taken as 0: the bucket keeps what it held, perhaps a value from an earlier
    // target.
    if (Text().empty()) {
        ConnectorLog::Warning(1, std::string("InventorySafetyTarget ") + element + " in period \"" +
                                     mpBucket->Period() + "\" is empty.");
        return;
    }
    const double value = TextAsDouble();
    // A plan that matches no parameter has no flag and changes no quantity, though its bucket
    // exists by now. If the same plan gives a period twice, the later value replaces the earlier
    // one.
    if (planFlags & kBaseSafetyPlan)
        mpBucket->safety = value;
    if (planFlags & kSafetyStock1Plan)
        mpBucket->demand1Quantity = value;
    if (planFlags & kSafetyStock2Plan)
        mpBucket->demand2Quantity = value;
}

}  // namespace tav
