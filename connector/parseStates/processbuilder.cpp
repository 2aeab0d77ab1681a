// The process node builder: at the end of the process pass, the lines of every branch routing
// (consumed items and substitution nodes, produced items through batch, delay and controller
// nodes, resource-set and all-of-set nodes fed by machine time, the routing block), then the branch
// process and production blocks with their group in the block registry.
//
// Per branch routing R (branch b, routing r, name rn; c the concatenator), for each operation set
// entry of r whose branch operation set b c r c set names a preferred operation o:
//   consumedBoms[b c o]  -> attaches on R, arcs from storage; alternatives through "PR" c "DC_SUB" nodes
//   producedBoms[b c o]  -> attach on R -> Batch -> Delay -> controller (one per branch, item, period) -> storage
//   resourceSets of r    -> resource-set node <- all-of-set nodes <- machine capacity (when machines exist)
// Every per-period line carries "period" unless "useConstantBuckets" is set; then only the first
// bucket of each list is written. Positions, uom tags and set memberships go with the first bucket.
#include "connector/parseStates/blockregistry.h"
#include "connector/parseStates/cmdline.h"
#include "connector/parseStates/connectorparameters.h"
#include "connector/parseStates/processstates.h"
#include "foundation/util/connectorlog.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <list>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tav {

double ProcessState::AccumulateValue(ValueMap& values, const std::string& key, double value)
{
    return values[key] += value;
}

double ProcessState::ValueOrInsert(ValueMap& values, const std::string& key, double value)
{
    return values.emplace(key, value).first->second;
}

// A node's name and integration id as its lines write them, formed once instead of per line.
struct NodeRef {
    NodeRef(const Node& node) : name(node.GetName()), id(node.GetIntegrationId()) {}
    std::string name;
    std::string id;
};

class ProcessNodeBuilder {
public:
    explicit ProcessNodeBuilder(ProcessState& state)
        : s(state), c(ConnectorParameters::Instance().concatenator),
          constantBuckets(ConnectorParameters::Instance().useConstantBuckets),
          manufactureBatch(ConnectorParameters::Instance().manufactureBatch)
    {
        block.resize(2 * kBlock);
    }

    void Run()
    {
        IndexResourceSets();
        FormHorizon();
        for (const auto& [key, routing] : s.branchRoutings)
            BuildRouting(routing);
        WriteBranchBlocks();
        FlushLines();
    }

private:
    // ---- lines ----------------------------------------------------------------------------------

    // The lines gather in one block that goes to the stream a block of whole lines at a time: a line
    // costs no stream call, and the head it shares with the other periods' lines is copied once,
    // straight into the block.
    static constexpr std::size_t kBlock = 64 * 1024;

    // Appends to the block; inline, as a line is put together from a few short pieces.
    [[gnu::always_inline]] void Put(std::string_view text)
    {
        if (text.empty())
            return;  // an empty view may hold no pointer at all, which memcpy must not be given
        if (text.size() > block.size() - used) [[unlikely]]
            Grow(text.size());
        std::memcpy(block.data() + used, text.data(), text.size());
        used += text.size();
    }
    [[gnu::noinline]] void Grow(std::size_t size) { block.resize(std::max(2 * block.size(), used + size)); }
    void EndLine()
    {
        Put("\n");
        if (used >= kBlock)
            FlushLines();
    }
    void FlushLines()
    {
        s.output.write(block.data(), static_cast<std::streamsize>(used));
        used = 0;
    }
    void WriteText(const std::string& text)
    {
        Put(text);
        EndLine();
    }
    void Write(const CmdLine& line) { WriteText(line.Text()); }

    // Heads: the leading values of a line kind, formed once for the lines of every period of one
    // node and commodity (they differ in their quantity and period alone).
    static std::string AttachHead(const NodeRef& node, const std::string& commodity, const std::string& commodityId)
    {
        CmdLine head = CmdLineBegin("addattach");
        CmdLineAddTaggedValue(head, "node", node.name);
        CmdLineAddTaggedValue(head, "integrationId", node.id);
        CmdLineAddTaggedValue(head, "commodity", commodity);
        CmdLineAddTaggedValue(head, "commodityId", commodityId);
        return CmdLineText(head);
    }
    static std::string ArcHead(const std::string& commodity, const std::string& commodityId,
                               const std::string& fromName, const std::string& fromId, const std::string& toName,
                               const std::string& toId)
    {
        CmdLine head = CmdLineBegin("addarc");
        CmdLineAddTaggedValue(head, "commodity", commodity);
        CmdLineAddTaggedValue(head, "commodityId", commodityId);
        CmdLineAddTaggedValue(head, "from", fromName);
        CmdLineAddTaggedValue(head, "fromId", fromId);
        CmdLineAddTaggedValue(head, "to", toName);
        CmdLineAddTaggedValue(head, "toId", toId);
        return CmdLineText(head);
    }
    static std::string ArcHead(const std::string& commodity, const std::string& commodityId, const NodeRef& from,
                               const NodeRef& to)
    {
        return ArcHead(commodity, commodityId, from.name, from.id, to.name, to.id);
    }
    // The arc form that names its destination first; its source follows as FromPart.
    static std::string ArcToHead(const std::string& commodity, const std::string& commodityId,
                                 const std::string& toName, const std::string& toId)
    {
        CmdLine head = CmdLineBegin("addarc");
        CmdLineAddTaggedValue(head, "commodity", commodity);
        CmdLineAddTaggedValue(head, "commodityId", commodityId);
        CmdLineAddTaggedValue(head, "to", toName);
        CmdLineAddTaggedValue(head, "toId", toId);
        return CmdLineText(head);
    }
    static std::string FromPart(const std::string& fromName, const std::string& fromId)
    {
        CmdLine part = CmdLineBegin("");
        CmdLineAddTaggedValue(part, "from", fromName);
        CmdLineAddTaggedValue(part, "fromId", fromId);
        return CmdLineText(part);
    }
    // The period's values (none under constant buckets), formed once per bucket or horizon period.
    std::string PeriodPart(const std::string& period) const
    {
        if (constantBuckets)
            return std::string();
        CmdLine part = CmdLineBegin("");
        CmdLineAddTaggedValue(part, "period", period);
        return CmdLineText(part);
    }
    // The same into a part kept by the caller, whose memory serves every bucket.
    void FormPeriodPart(CmdLine& part, const std::string& period) const
    {
        CmdLineRestart(part, "");
        if (!constantBuckets)
            CmdLineAddTaggedValue(part, "period", period);
    }
    // A number's tagged value as CmdLineAddTaggedValue writes it, formed into the builder's number
    // part; start is the blank, the tag and the opening quote.
    std::string_view NumberPart(std::string_view start, double value)
    {
        char* out = numberPart.data();
        start.copy(out, start.size());
        out += start.size();
        out += CmdLineNumberText(value, out);
        *out++ = '"';
        return std::string_view(numberPart.data(), static_cast<std::size_t>(out - numberPart.data()));
    }
    // The quantity's values of an attach line.
    std::string_view QuantityPart(double quantity) { return NumberPart(" <quantity> \"", quantity); }
    static constexpr std::string_view kOnePart = " <quantity> \"1.0\"";
    static constexpr std::string_view kMinusOnePart = " <quantity> \"-1.0\"";

    // An attach line: the head, the item's unit of measure (first bucket of a list), the direction,
    // the quantity and the period.
    void Attach(const std::string& head, const std::string* pUom, bool in, std::string_view quantity,
                std::string_view period)
    {
        Put(head);
        if (pUom) {
            CmdLineRestart(partBuffer, "");
            Put(CmdLineAddTaggedValue(partBuffer, "uom", *pUom).Text());
        }
        Put(in ? std::string_view(" <in> \"True\"") : std::string_view(" <in> \"False\""));
        Put(quantity);
        Put(period);
        EndLine();
    }
    // The attach line without quantity and period that joins a node to its commodity.
    void AttachPlain(const NodeRef& node, const std::string& commodity, const std::string& commodityId)
    {
        Attach(AttachHead(node, commodity, commodityId), nullptr, false, std::string_view(), std::string_view());
    }
    void Arc(const std::string& head, std::string_view period)
    {
        Put(head);
        Put(period);
        EndLine();
    }
    // The destination-first arc: the period before or after its source.
    void ArcTo(const std::string& head, const std::string& from, std::string_view period, bool periodBeforeFrom)
    {
        Put(head);
        if (periodBeforeFrom) {
            Put(period);
            Put(from);
        } else {
            Put(from);
            Put(period);
        }
        EndLine();
    }

    // The item's unit of measure for a first-bucket line, or null.
    const std::string* Uom(bool first, const std::string& itemCode) const
    {
        if (!first)
            return nullptr;
        const auto item = s.items.find(itemCode);
        return item == s.items.end() ? nullptr : &item->second.planningUom;
    }

    std::string Name(const std::string& code) const { return s.translator.CommodityName(code); }

    // The negated value; a zero stays "0.00" on the line rather than "-0.00".
    static double Negated(double value) { return 0.0 - value; }

    void ToSet(const std::string& set, const std::string& member, const std::string* pMemberId = nullptr)
    {
        CmdLine line = CmdLineBegin("addnodetoset");
        CmdLineAddQuotedValue(line, set);
        CmdLineAddQuotedValue(line, member);
        if (pMemberId)
            CmdLineAddQuotedValue(line, *pMemberId);
        Write(line);
        setsWithMembers.insert(set);
    }
    void ToSet(const std::string& set, const NodeRef& node) { ToSet(set, node.name, &node.id); }

    static CmdLine NodeLine(const char* type, const NodeRef& node)
    {
        CmdLine line = CmdLineBegin("addnode");
        CmdLineAddTaggedValue(line, "type", type);
        CmdLineAddTaggedValue(line, "name", node.name);
        CmdLineAddTaggedValue(line, "integrationId", node.id);
        CmdLineAddTaggedValue(line, "Category", "Manufacturing");
        return line;
    }
    static void AddPosition(CmdLine& line, std::int32_t x, std::int32_t y)
    {
        CmdLineAddTaggedValue(line, "x", x);
        CmdLineAddTaggedValue(line, "y", y);
    }

    // ---- the walk ---------------------------------------------------------------------------------

    void BuildRouting(const ProcessNode& routingNode)
    {
        const NodeRef routing(routingNode);
        attachTotals.clear();
        b = routingNode.branchCode;
        r = routingNode.routingCode;
        rn = routingNode.routingName;
        bn = s.translator.BranchName(b);
        branchProcessSet = "BL" + c + "MF" + c + bn + c + "Process";
        branchProcessSets.emplace(branchProcessSet, b);
        routingBlockSet.clear();
        bool hasEntries = false;
        const auto [begin, end] = s.routingOperationSets.equal_range(r);
        for (auto entry = begin; entry != end; ++entry) {
            hasEntries = true;
            routingBlockSet = "BL" + c + bn + c + rn;
            const auto set = s.branchOperationSets.find(b + c + r + c + entry->second.second);
            if (set == s.branchOperationSets.end())
                continue;
            o = set->second.preferredOperation;
            const std::string k = b + c + o;
            substitutionCount = 0;
            if (const auto consumed = s.consumedBoms.find(k); consumed != s.consumedBoms.end())
                BuildConsumed(routing, consumed->second);
            if (const auto produced = s.producedBoms.find(k); produced != s.producedBoms.end())
                BuildProduced(routing, produced->second);
            if (!s.machines.empty())
                BuildResourceSets(routing);
        }
        // A routing without operation sets has no block to join.
        if (!hasEntries)
            return;
        ToSet(routingBlockSet, routing);
        if (routingBlocks.emplace(routingBlockSet, branchProcessSet).second) {
            Write(CmdLineAddQuotedValue(CmdLineBegin("blockset"), routingBlockSet));
            CmdLine block = CmdLineBegin("addnode");
            CmdLineAddTaggedValue(block, "type", "Block");
            CmdLineAddTaggedValue(block, "name", routingBlockSet);
            CmdLineAddTaggedValue(block, "Category", "Manufacturing");
            CmdLineAddTaggedValue(block, "mapx", 870.0);
            CmdLineAddTaggedValue(block, "mapy", 50.0);
            CmdLineAddTaggedValue(block, "isLocation", "false");
            Write(block);
        }
    }

    // The storage nodes of an item at the branch, in stored order.
    std::vector<NodeRef> Storages(const std::string& itemCode) const
    {
        std::vector<NodeRef> found;
        const auto [begin, end] = s.storages.equal_range(b + c + itemCode);
        for (auto storage = begin; storage != end; ++storage)
            found.emplace_back(storage->second);
        return found;
    }

    // The key of a bucket's value in a routing's totals: the list's key and the period, formed in a
    // kept text.
    const std::string& PeriodKey(const std::string& listKey, const std::string& period)
    {
        periodKey.assign(listKey);
        periodKey.append(period);
        return periodKey;
    }

    // Consumed item sets: the primary item on the routing node, each alternative through a
    // substitution node that turns it into the primary item.
    void BuildConsumed(const NodeRef& routing, const ConsumedBomGroup& group)
    {
        for (const auto& [setCode, itemSet] : group.itemSets) {
            std::string pc;
            std::string pn;
            primaryQuantities.clear();
            ProcessNode substitution;
            bool primary = true;
            for (const ProcessBomEntry& entry : itemSet.entries) {
                const std::string entryName = Name(entry.code);
                if (primary) {
                    pc = entry.code;
                    pn = entryName;
                } else {
                    substitution.typePrefix += c + "DC_SUB";
                    substitution.integrationId = b + c + o + c + entry.code + c + pc;
                    substitution.name = bn + c + o + c + entryName + c + pn;
                }
                const NodeRef substitutionRef(substitution);
                if (!primary) {
                    CmdLine line = NodeLine("Process", substitutionRef);
                    CmdLineAddTaggedValue(line, "x", "850");
                    CmdLineAddTaggedValue(line, "y", static_cast<std::int32_t>(10 + 30 * substitutionCount++));
                    Write(line);
                    ToSet(branchProcessSet, substitutionRef);
                }
                const std::vector<NodeRef> storages = Storages(entry.code);
                const std::string totalKey = entry.Key() + c;
                const std::string primaryKey = pc + c;
                // The heads of this entry's lines: on the routing node and from the storages for the
                // primary item; on the substitution node, from the storages into it and from it into
                // the routing node for an alternative.
                std::vector<std::string> storageArcs;
                std::string entryAttach, primaryAttach, toRouting;
                if (primary) {
                    entryAttach = AttachHead(routing, pn, pc);
                    for (const NodeRef& storage : storages)
                        storageArcs.push_back(ArcHead(pn, pc, storage, routing));
                } else {
                    entryAttach = AttachHead(substitutionRef, entryName, entry.code);
                    primaryAttach = AttachHead(substitutionRef, pn, pc);
                    for (const NodeRef& storage : storages)
                        storageArcs.push_back(ArcHead(entryName, entry.code, storage, substitutionRef));
                    toRouting = ArcHead(pn, pc, substitutionRef, routing);
                }
                bool first = true;
                for (const BomBucket& bucket : entry.buckets) {
                    const std::string period = bucket.Period();
                    FormPeriodPart(periodPart, period);
                    const std::string_view periodText(periodPart.Text());
                    if (primary) {
                        const double total =
                            ProcessState::AccumulateValue(attachTotals, PeriodKey(totalKey, period), bucket.Quantity());
                        Attach(entryAttach, Uom(first, pc), true, QuantityPart(Negated(total)), periodText);
                    }
                    const double primaryQuantity =
                        ProcessState::ValueOrInsert(primaryQuantities, PeriodKey(primaryKey, period), bucket.Quantity());
                    if (primary) {
                        for (const std::string& arc : storageArcs)
                            Arc(arc, periodText);
                    } else {
                        Attach(entryAttach, Uom(first, entry.code), true, QuantityPart(Negated(bucket.Quantity())),
                               periodText);
                        Attach(primaryAttach, Uom(first, pc), false, QuantityPart(primaryQuantity), periodText);
                        for (const std::string& arc : storageArcs)
                            Arc(arc, periodText);
                        Arc(toRouting, periodText);
                    }
                    first = false;
                    if (constantBuckets)
                        break;
                }
                primary = false;
            }
        }
    }

    // The routing's lot multiple of every period that has one (the first bucket of a period counts).
    void IndexLotMultiples()
    {
        routingLots.clear();
        const auto buckets = s.routingLotMultiples.find(r);
        if (buckets == s.routingLotMultiples.end())
            return;
        for (const BomBucket& bucket : buckets->second)
            routingLots.emplace(bucket.Period(), bucket.Quantity());
    }
    double LotMultiple(const std::string& period) const
    {
        const auto found = routingLots.find(period);
        return found == routingLots.end() ? 0.0 : found->second;
    }

    // Produced items: routing node -> Batch -> Delay -> one controller per branch, item and period
    // -> the item's storage nodes.
    void BuildProduced(const NodeRef& routing, const ProducedBomGroup& group)
    {
        const std::string productionSet = "BL" + c + "MF" + c + bn + c + "Production";
        const auto time = s.routingTimes.find(r);
        const double periodsToDelay = RoundNonNegative(time == s.routingTimes.end() ? 0.0 : time->second);
        if (manufactureBatch)
            IndexLotMultiples();
        const std::string delayPart(NumberPart(" <periodstodelay> \"", periodsToDelay));
        std::int32_t n = 0;
        for (const ProcessBomEntry& entry : group.entries) {
            const std::string& pc = entry.code;
            const std::string pn = Name(pc);
            const std::string itemAtBranch = b + c + pc;
            BatchNode batchNode;
            batchNode.integrationId = "MF" + c + b + c + r + c + pc;
            batchNode.name = "MF" + c + bn + c + rn + c + pn;
            DelayNode delayNode;
            delayNode.integrationId = batchNode.integrationId;
            delayNode.name = batchNode.name;
            ControllerSingleNode controllerNode;
            controllerNode.integrationId = "MF_PRD" + c + itemAtBranch;
            controllerNode.name = "MF_PRD" + c + bn + c + pn;
            const NodeRef batch(batchNode);
            const NodeRef delay(delayNode);
            const NodeRef controller(controllerNode);
            const NodeRef& delaySource = manufactureBatch ? batch : routing;
            const std::vector<NodeRef> storages = Storages(pc);
            const std::string totalKey = entry.Key() + c;
            const std::int32_t y = 10 + 30 * n;
            // The heads of this entry's lines.
            const std::string routingAttach = AttachHead(routing, pn, pc);
            const std::string batchHead = CmdLineText(NodeLine("Batch", batch));
            const std::string routingToBatch = ArcHead(pn, pc, routing, batch);
            const std::string delayHead = CmdLineText(NodeLine("Delay", delay));
            const std::string toDelay = ArcToHead(pn, pc, delay.name, delay.id);
            const std::string fromDelaySource = FromPart(delaySource.name, delaySource.id);
            const std::string delayToController = ArcHead(pn, pc, delay, controller);
            std::string controllerHead = CmdLineText(NodeLine("ControllerSingle", controller));
            controllerHead += CmdLineText(CmdLineAddTaggedValue(CmdLineBegin(""), "userDefinedField1", "Inter-Organization"));
            std::vector<std::string> controllerToStorages;
            for (const NodeRef& storage : storages)
                controllerToStorages.push_back(ArcHead(pn, pc, controller, storage));
            // Values that repeat: the position of the first bucket's node lines, the controller's
            // unit and its costs.
            CmdLine position = CmdLineBegin("");
            AddPosition(position, 850, y);
            CmdLine controllerUom = CmdLineBegin("");
            if (const std::string* pUom = Uom(true, pc))
                CmdLineAddTaggedValue(controllerUom, "uom", *pUom);
            static constexpr std::string_view kControllerCosts =
                " <cost> \"0\" <undercost> \"10000\" <overcost> \"10000\"";
            const std::list<BucketData>* pFixed = nullptr;
            bool first = true;
            for (const BomBucket& bucket : entry.buckets) {
                const std::string period = bucket.Period();
                FormPeriodPart(periodPart, period);
                const std::string_view periodText(periodPart.Text());
                const double total =
                    ProcessState::AccumulateValue(attachTotals, PeriodKey(totalKey, period), bucket.Quantity());
                Attach(routingAttach, Uom(first, pc), false, QuantityPart(total), periodText);
                if (manufactureBatch) {
                    Put(batchHead);
                    if (first)
                        Put(position.Text());
                    Put(NumberPart(" <batchsize> \"", LotMultiple(period)));
                    Put(periodText);
                    EndLine();
                    if (first) {
                        AttachPlain(batch, pn, pc);
                        ToSet(routingBlockSet, batch);
                    }
                    Arc(routingToBatch, periodText);
                }
                Put(delayHead);
                Put(periodText);
                Put(delayPart);
                if (first)
                    Put(position.Text());
                EndLine();
                if (first) {
                    AttachPlain(delay, pn, pc);
                    ToSet(routingBlockSet, delay);
                }
                ArcTo(toDelay, fromDelaySource, periodText, true);
                controllerKey.assign(itemAtBranch);
                controllerKey.append(c);
                controllerKey.append(period);
                for (std::size_t i = 0; i < storages.size(); ++i) {
                    if (controllers.count(controllerKey)) {
                        Arc(delayToController, periodText);
                        continue;
                    }
                    if (!pFixed)
                        pFixed = &s.fixedProduction[itemAtBranch];
                    double minimum = 0.0;
                    for (const BucketData& fixed : *pFixed)
                        if (fixed.Period() == period) {
                            minimum = fixed.Quantity();
                            break;
                        }
                    Put(controllerHead);
                    if (first) {
                        Put(position.Text());
                        Put(controllerUom.Text());
                    }
                    Put(periodText);
                    Put(NumberPart(" <min> \"", minimum));
                    Put(kControllerCosts);
                    EndLine();
                    if (first) {
                        AttachPlain(controller, pn, pc);
                        ToSet(productionSet, controller);
                    }
                    Arc(delayToController, periodText);
                    Arc(controllerToStorages[i], periodText);
                    controllers.emplace(controllerKey);
                }
                if (first)
                    ++n;
                first = false;
                if (constantBuckets)
                    break;
            }
        }
    }

    // Resource sets of the routing's operations: a resource-set node feeding its time commodity into
    // the routing node, fed by one all-of-set node per bill of resources at the branch, which takes
    // the implementing resources' time from their machines' standard (and premium) capacity.
    // Per routing, the resource sets of its operations in key order, found once instead of a walk
    // over every resource set for every operation set entry of every routing.
    void IndexResourceSets()
    {
        for (const auto& [key, resourceSet] : s.resourceSets) {
            const auto routings = s.operationRoutings.find(resourceSet.operationCode);
            if (routings == s.operationRoutings.end())
                continue;
            for (const std::string& routingCode : routings->second) {
                std::vector<const ResourceSetData*>& sets = resourceSetsOfRouting[routingCode];
                // A routing listed twice for the operation still takes the set once.
                if (sets.empty() || sets.back() != &resourceSet)
                    sets.push_back(&resourceSet);
            }
        }
    }

    // The machines' periods (the first machine's buckets; only the first under constant buckets)
    // and their period values, formed once for every resource set.
    void FormHorizon()
    {
        if (s.machines.empty())
            return;
        for (const BucketData& bucket : s.machines.begin()->second.buckets) {
            horizon.push_back(bucket.Period());
            horizonParts.push_back(PeriodPart(bucket.Period()));
            if (constantBuckets)
                break;
        }
    }

    // The lines of every horizon period by which one node feeds the commodity into another: one
    // out of the source (fromAttach, its attach head), one taken by the target, the arc between.
    void Feed(const std::string& fromAttach, const NodeRef& from, const NodeRef& to, const std::string& commodity,
              const std::string& commodityId)
    {
        const std::string toAttach = AttachHead(to, commodity, commodityId);
        const std::string arc = ArcHead(commodity, commodityId, from, to);
        for (const std::string& period : horizonParts) {
            Attach(fromAttach, nullptr, false, kOnePart, period);
            Attach(toAttach, nullptr, true, kMinusOnePart, period);
            Arc(arc, period);
        }
    }

    void BuildResourceSets(const NodeRef& routing)
    {
        const auto routingName = s.routingNames.find(r);
        const std::string setRoutingName = routingName == s.routingNames.end() ? r : routingName->second;
        const std::string allOfSet = "AllofSet-Time";
        const auto routingSets = resourceSetsOfRouting.find(r);
        if (routingSets == resourceSetsOfRouting.end())
            return;
        for (const ResourceSetData* pResourceSet : routingSets->second) {
            const ResourceSetData& resourceSet = *pResourceSet;
            const std::string& oc = resourceSet.operationCode;
            const std::string& sc = resourceSet.resourceSetCode;
            const std::string setTimeId = sc + ":" + oc + "-Time";
            const std::string setTimeName = resourceSet.resourceSetName + ":" + resourceSet.operationName + "-Time";
            ProcessNode setProcess;
            setProcess.integrationId = b + c + r + c + oc + c + sc;
            setProcess.name = bn + c + setRoutingName + c + resourceSet.resourceSetName;
            const NodeRef setNode(setProcess);
            CmdLine node = NodeLine("Process", setNode);
            AddPosition(node, 850, 10);
            Write(node);
            ToSet(routingBlockSet, setNode);
            CommodityData timeCommodity;
            timeCommodity.commodityId = setTimeId;
            timeCommodity.name = setTimeName;
            timeCommodity.planningUom = "Hours";
            WriteText(BuildAddCommodityLine(timeCommodity));
            for (const char* unit : {"Minutes", "Seconds"})
                WriteText(BuildAddUomToCommodityLine(timeCommodity, ItemUOM(setTimeId, unit, "1", std::string())));
            Feed(AttachHead(setNode, setTimeName, setTimeId), setNode, routing, setTimeName, setTimeId);
            for (const auto& [borKey, bor] : resourceSet.bors) {
                if (bor.branchCode != b)
                    continue;
                ProcessNode allProcess;
                allProcess.integrationId = bor.branchCode + c + r + c + oc + c + sc + c + bor.resourceGroupName;
                allProcess.name = s.translator.BranchName(bor.branchCode) + c + setRoutingName + c +
                                  resourceSet.resourceSetName + c + bor.resourceGroupName;
                const NodeRef allNode(allProcess);
                CmdLine allLine = NodeLine("Process", allNode);
                AddPosition(allLine, 860, 20);
                Write(allLine);
                ToSet(routingBlockSet, allNode);
                const std::string allAttach = AttachHead(allNode, allOfSet, allOfSet);
                for (const ProcessBomEntry& resource : bor.resources)
                    BuildResource(allNode, allAttach, bor, resource);
                Feed(allAttach, allNode, setNode, allOfSet, allOfSet);
            }
        }
    }

    // allAttach: the head of the all-of-set node's own "AllofSet-Time" lines.
    void BuildResource(const NodeRef& allNode, const std::string& allAttach, const OperationBorData& bor,
                       const ProcessBomEntry& resource)
    {
        const std::string timeId = resource.code + "-Time";
        const auto record = s.manufacturingItems.find(timeId);
        const std::int32_t kind = record == s.manufacturingItems.end() ? 0 : record->second.resourceKind;
        const char* prefix = kind == 1 ? "CR" : kind == 2 ? "TL" : "MA";
        const std::string machineKey = prefix + c + bor.branchCode + c + resource.code;
        const auto machine = s.machines.find(machineKey);
        if (machine == s.machines.end()) {
            ConnectorLog::Warning(1, "ProcessState: Machine node \"" + machineKey +
                                         "\" is not found in the resourceNodeMap.");
            return;
        }
        if (record == s.manufacturingItems.end()) {
            ConnectorLog::Warning(1, "ProcessState: Commodity \"" + timeId + "\" is not found in the commodityMap.");
            return;
        }
        const std::size_t horizonSize = constantBuckets ? s.machines.begin()->second.buckets.size() : horizon.size();
        if (resource.buckets.size() != horizonSize) {
            ConnectorLog::Warning(1, "ProcessState: horizon size mismatch in AllOf-Set process node.");
            return;
        }
        const std::string& cn = record->second.name;
        const double divisor = bor.durationUnit == "Minutes" ? 60.0 : bor.durationUnit == "Seconds" ? 3600.0 : 1.0;
        const std::string timeAttach = AttachHead(allNode, cn, timeId);
        auto bucket = resource.buckets.begin();
        for (std::size_t j = 0; j < horizon.size(); ++j, ++bucket) {
            const double quantity = Negated(bucket->Quantity()) / divisor;
            Attach(timeAttach, j == 0 ? &record->second.planningUom : nullptr, true, QuantityPart(quantity),
                   horizonParts[j]);
            Attach(allAttach, nullptr, false, kOnePart, horizonParts[j]);
        }
        const NodeRef source(machine->second);
        const std::string toAll = ArcToHead(cn, timeId, allNode.name, allNode.id);
        const std::string fromStandard = FromPart(source.name + c + "STD", source.id + c + "STD");
        const std::string fromPremium = FromPart(source.name + c + "PREM", source.id + c + "PREM");
        for (const std::string& period : horizonParts) {
            ArcTo(toAll, fromStandard, period, false);
            if (machine->second.isPremium)
                ArcTo(toAll, fromPremium, period, false);
        }
    }

    // ---- branch blocks ------------------------------------------------------------------------------

    void WriteBranchBlocks()
    {
        for (const auto& [routingBlock, processSet] : routingBlocks)
            ToSet(processSet, routingBlock);
        for (const auto& [processSet, branchCode] : branchProcessSets) {
            const std::string name = s.translator.BranchName(branchCode);
            const std::string productionSet = "BL" + c + "MF" + c + name + c + "Production";
            const std::string group = "BL" + c + "MF" + c + name;
            // A set without members does not exist in the model: its block line would be refused.
            std::vector<const std::string*> sets;
            for (const std::string* pSet : {&processSet, &productionSet})
                if (setsWithMembers.count(*pSet))
                    sets.push_back(pSet);
            if (sets.empty())
                continue;
            for (const std::string* pSet : sets)
                Write(CmdLineAddQuotedValue(CmdLineBegin("blockset"), *pSet));
            const auto branch = s.branches.find(branchCode);
            for (const std::string* pSet : sets) {
                CmdLine line = CmdLineBegin("addnode");
                CmdLineAddTaggedValue(line, "type", "Block");
                CmdLineAddTaggedValue(line, "name", *pSet);
                CmdLineAddTaggedValue(line, "Category", "Manufacturing");
                CmdLineAddTaggedValue(line, "isLocation", "false");
                if (branch != s.branches.end()) {
                    CmdLineAddTaggedValue(line, "mapx", branch->second.longitude);
                    CmdLineAddTaggedValue(line, "mapy", branch->second.latitude);
                    CmdLineAddTaggedValue(line, "symbol", BranchSymbolCode(branch->second));
                    CmdLineAddTaggedValue(line, "mapnodecolor", BranchColor(branch->second));
                } else {
                    CmdLineAddTaggedValue(line, "mapx", "0");
                    CmdLineAddTaggedValue(line, "mapy", "0");
                    CmdLineAddTaggedValue(line, "symbol", std::int32_t{0});
                    CmdLineAddTaggedValue(line, "mapnodecolor", "GRAY()");
                }
                Write(line);
            }
            BlockRegistry::Instance().AddToGroup0(group, branchCode);
            for (const std::string* pSet : sets)
                ToSet(group, *pSet);
        }
    }

    ProcessState& s;
    const std::string c;
    const bool constantBuckets;
    const bool manufactureBatch;
    // Per branch routing.
    std::string b, r, rn, bn, o;
    std::string branchProcessSet;
    std::string routingBlockSet;
    ProcessState::ValueMap attachTotals;
    std::int32_t substitutionCount = 0;
    // Per consumed item set.
    ProcessState::ValueMap primaryQuantities;
    // Over the whole build.
    std::unordered_set<std::string> controllers;  // item at branch c period
    std::map<std::string, std::string> routingBlocks;
    std::map<std::string, std::string> branchProcessSets;
    std::set<std::string> setsWithMembers;  // sets that got an "addnodetoset" line
    std::map<std::string, std::vector<const ResourceSetData*>> resourceSetsOfRouting;
    std::vector<std::string> horizon;
    std::vector<std::string> horizonParts;  // PeriodPart of each horizon period
    // Per produced list: the routing's lot multiples by period.
    std::unordered_map<std::string, double> routingLots;
    // Kept texts, whose memory serves every line.
    std::vector<char> block;
    std::size_t used = 0;
    std::string periodKey;
    std::string controllerKey;
    std::array<char, kCmdLineNumberRoom + 32> numberPart{};
    CmdLine periodPart{""};
    CmdLine partBuffer{""};
};

void ProcessState::OnEndElement()
{
    if (!IsElement("vopr-extract"))
        return;
    ApplyLotMultiples();
    ProcessNodeBuilder(*this).Run();
    output.flush();
}

}  // namespace tav
