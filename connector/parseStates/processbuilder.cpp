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

#include <array>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace tav {

double ProcessState::AccumulateValue(std::map<std::string, double>& values, const std::string& key, double value)
{
    return values[key] += value;
}

double ProcessState::ValueOrInsert(std::map<std::string, double>& values, const std::string& key, double value)
{
    return values.emplace(key, value).first->second;
}

void ProcessState::WriteUomToCommodity(CommodityData item, ItemUOM conversion)
{
    output << BuildAddUomToCommodityLine(item, conversion) << '\n';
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
    }

    void Run()
    {
        IndexResourceSets();
        for (const auto& [key, routing] : s.branchRoutings)
            BuildRouting(routing);
        WriteBranchBlocks();
    }

private:
    // ---- line helpers ---------------------------------------------------------------------------

    void Write(const CmdLine& line)
    {
        const std::string& text = line.Text();
        s.output.write(text.data(), static_cast<std::streamsize>(text.size()));
        s.output.put('\n');
    }

    // The leading values of a line kind, formed again only when they change: the per-period lines
    // of one node and commodity differ in their quantity and period alone. A few heads are kept,
    // as the walks alternate between two or three nodes per period.
    template <std::size_t N>
    class LineHeads {
    public:
        // The slot of these values; when found is false the slot was taken over for them and the
        // caller forms the head into its text.
        CmdLine* Find(const std::array<const std::string*, N>& current, bool& found)
        {
            for (Slot& slot : slots)
                if (slot.formed && Equal(slot, current)) {
                    found = true;
                    return &slot.text;
                }
            Slot& slot = slots[next];
            next = (next + 1) % kSlots;
            for (std::size_t i = 0; i < N; ++i)
                slot.values[i] = *current[i];
            slot.formed = true;
            found = false;
            return &slot.text;
        }

    private:
        static constexpr std::size_t kSlots = 4;
        struct Slot {
            std::array<std::string, N> values;
            CmdLine text{""};
            bool formed = false;
        };
        static bool Equal(const Slot& slot, const std::array<const std::string*, N>& current)
        {
            for (std::size_t i = 0; i < N; ++i)
                if (slot.values[i] != *current[i])
                    return false;
            return true;
        }
        std::array<Slot, kSlots> slots;
        std::size_t next = 0;
    };

    void AddPeriod(CmdLine& line, const std::string& period) const
    {
        if (!constantBuckets)
            CmdLineAddTaggedValue(line, "period", period);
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

    template <class Quantity>
    void Attach(const NodeRef& node, const std::string& commodity, const std::string& commodityId,
                const std::string* pUom, bool in, const Quantity* pQuantity, const std::string* pPeriod)
    {
        bool found = false;
        CmdLine* pHead = attachHead.Find({&node.name, &node.id, &commodity, &commodityId}, found);
        if (!found) {
            CmdLine& head = CmdLineRestart(*pHead, "addattach");
            CmdLineAddTaggedValue(head, "node", node.name);
            CmdLineAddTaggedValue(head, "integrationId", node.id);
            CmdLineAddTaggedValue(head, "commodity", commodity);
            CmdLineAddTaggedValue(head, "commodityId", commodityId);
        }
        CmdLine& line = CmdLineRestart(lineBuffer, pHead->Text());
        if (pUom)
            CmdLineAddTaggedValue(line, "uom", *pUom);
        CmdLineAddTaggedValue(line, "in", in);
        if (pQuantity)
            CmdLineAddTaggedValue(line, "quantity", *pQuantity);
        if (pPeriod)
            AddPeriod(line, *pPeriod);
        Write(line);
    }
    void AttachQuantity(const NodeRef& node, const std::string& commodity, const std::string& commodityId,
                        const std::string* pUom, bool in, double quantity, const std::string& period)
    {
        Attach(node, commodity, commodityId, pUom, in, &quantity, &period);
    }
    // Quantities given as literal texts ("1.0", "-1.0").
    void AttachLiteral(const NodeRef& node, const std::string& commodity, const std::string& commodityId, bool in,
                       const std::string& quantity, const std::string& period)
    {
        Attach(node, commodity, commodityId, nullptr, in, &quantity, &period);
    }
    void AttachPlain(const NodeRef& node, const std::string& commodity, const std::string& commodityId)
    {
        Attach<double>(node, commodity, commodityId, nullptr, false, nullptr, nullptr);
    }

    void Arc(const std::string& commodity, const std::string& commodityId, const std::string& fromName,
             const std::string& fromId, const std::string& toName, const std::string& toId, const std::string& period)
    {
        bool found = false;
        CmdLine* pHead = arcHead.Find({&commodity, &commodityId, &fromName, &fromId, &toName, &toId}, found);
        if (!found) {
            CmdLine& head = CmdLineRestart(*pHead, "addarc");
            CmdLineAddTaggedValue(head, "commodity", commodity);
            CmdLineAddTaggedValue(head, "commodityId", commodityId);
            CmdLineAddTaggedValue(head, "from", fromName);
            CmdLineAddTaggedValue(head, "fromId", fromId);
            CmdLineAddTaggedValue(head, "to", toName);
            CmdLineAddTaggedValue(head, "toId", toId);
        }
        CmdLine& line = CmdLineRestart(lineBuffer, pHead->Text());
        AddPeriod(line, period);
        Write(line);
    }
    void Arc(const std::string& commodity, const std::string& commodityId, const NodeRef& from, const NodeRef& to,
             const std::string& period)
    {
        Arc(commodity, commodityId, from.name, from.id, to.name, to.id, period);
    }
    // The arc form that names its destination first.
    void ArcToFirst(const std::string& commodity, const std::string& commodityId, const std::string& toName,
                    const std::string& toId, const std::string& fromName, const std::string& fromId,
                    const std::string& period, bool periodBeforeFrom)
    {
        bool found = false;
        CmdLine* pHead = arcToFirstHead.Find({&commodity, &commodityId, &toName, &toId}, found);
        if (!found) {
            CmdLine& head = CmdLineRestart(*pHead, "addarc");
            CmdLineAddTaggedValue(head, "commodity", commodity);
            CmdLineAddTaggedValue(head, "commodityId", commodityId);
            CmdLineAddTaggedValue(head, "to", toName);
            CmdLineAddTaggedValue(head, "toId", toId);
        }
        CmdLine& line = CmdLineRestart(lineBuffer, pHead->Text());
        if (periodBeforeFrom)
            AddPeriod(line, period);
        CmdLineAddTaggedValue(line, "from", fromName);
        CmdLineAddTaggedValue(line, "fromId", fromId);
        if (!periodBeforeFrom)
            AddPeriod(line, period);
        Write(line);
    }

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

    CmdLine NodeLine(const char* type, const NodeRef& node)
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

    // Consumed item sets: the primary item on the routing node, each alternative through a
    // substitution node that turns it into the primary item.
    // The storage nodes of an item at the branch, in stored order.
    std::vector<NodeRef> Storages(const std::string& itemCode) const
    {
        std::vector<NodeRef> found;
        const auto [begin, end] = s.storages.equal_range(b + c + itemCode);
        for (auto storage = begin; storage != end; ++storage)
            found.emplace_back(storage->second);
        return found;
    }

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
                bool first = true;
                for (const BomBucket& bucket : entry.buckets) {
                    const std::string& period = bucket.Period();
                    if (primary) {
                        const double total =
                            ProcessState::AccumulateValue(attachTotals, totalKey + period, bucket.Quantity());
                        AttachQuantity(routing, pn, pc, Uom(first, pc), true, Negated(total), period);
                    }
                    const double primaryQuantity =
                        ProcessState::ValueOrInsert(primaryQuantities, primaryKey + period, bucket.Quantity());
                    if (primary) {
                        for (const NodeRef& storage : storages)
                            Arc(pn, pc, storage, routing, period);
                    } else {
                        AttachQuantity(substitutionRef, entryName, entry.code, Uom(first, entry.code), true,
                                       Negated(bucket.Quantity()), period);
                        AttachQuantity(substitutionRef, pn, pc, Uom(first, pc), false, primaryQuantity, period);
                        for (const NodeRef& storage : storages)
                            Arc(entryName, entry.code, storage, substitutionRef, period);
                        Arc(pn, pc, substitutionRef, routing, period);
                    }
                    first = false;
                    if (constantBuckets)
                        break;
                }
                primary = false;
            }
        }
    }

    // Produced items: routing node -> Batch -> Delay -> one controller per branch, item and period
    // -> the item's storage nodes.
    void BuildProduced(const NodeRef& routing, const ProducedBomGroup& group)
    {
        const std::string productionSet = "BL" + c + "MF" + c + bn + c + "Production";
        const auto time = s.routingTimes.find(r);
        const double periodsToDelay = RoundNonNegative(time == s.routingTimes.end() ? 0.0 : time->second);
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
            bool first = true;
            for (const BomBucket& bucket : entry.buckets) {
                const std::string& period = bucket.Period();
                const double total =
                    ProcessState::AccumulateValue(attachTotals, totalKey + period, bucket.Quantity());
                AttachQuantity(routing, pn, pc, Uom(first, pc), false, total, period);
                if (manufactureBatch) {
                    CmdLine line = NodeLine("Batch", batch);
                    if (first)
                        AddPosition(line, 850, y);
                    CmdLineAddTaggedValue(line, "batchsize", s.LotMultipleOfPeriod(period, r));
                    AddPeriod(line, period);
                    Write(line);
                    if (first) {
                        AttachPlain(batch, pn, pc);
                        ToSet(routingBlockSet, batch);
                    }
                    Arc(pn, pc, routing, batch, period);
                }
                CmdLine delayLine = NodeLine("Delay", delay);
                AddPeriod(delayLine, period);
                CmdLineAddTaggedValue(delayLine, "periodstodelay", periodsToDelay);
                if (first)
                    AddPosition(delayLine, 850, y);
                Write(delayLine);
                if (first) {
                    AttachPlain(delay, pn, pc);
                    ToSet(routingBlockSet, delay);
                }
                ArcToFirst(pn, pc, delay.name, delay.id, delaySource.name, delaySource.id, period, true);
                const std::string controllerKey = itemAtBranch + c + period;
                for (const NodeRef& storage : storages) {
                    if (controllers.count(controllerKey)) {
                        Arc(pn, pc, delay, controller, period);
                        continue;
                    }
                    double minimum = 0.0;
                    for (const BucketData& fixed : s.fixedProduction[itemAtBranch])
                        if (fixed.Period() == period) {
                            minimum = fixed.Quantity();
                            break;
                        }
                    CmdLine line = NodeLine("ControllerSingle", controller);
                    CmdLineAddTaggedValue(line, "userDefinedField1", "Inter-Organization");
                    if (first) {
                        AddPosition(line, 850, y);
                        if (const std::string* pUom = Uom(true, pc))
                            CmdLineAddTaggedValue(line, "uom", *pUom);
                    }
                    AddPeriod(line, period);
                    CmdLineAddTaggedValue(line, "min", minimum);
                    CmdLineAddTaggedValue(line, "cost", std::int32_t{0});
                    CmdLineAddTaggedValue(line, "undercost", std::int32_t{10000});
                    CmdLineAddTaggedValue(line, "overcost", std::int32_t{10000});
                    Write(line);
                    if (first) {
                        AttachPlain(controller, pn, pc);
                        ToSet(productionSet, controller);
                    }
                    Arc(pn, pc, delay, controller, period);
                    Arc(pn, pc, controller, storage, period);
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

    void BuildResourceSets(const NodeRef& routing)
    {
        std::vector<std::string> horizon;
        for (const BucketData& bucket : s.machines.begin()->second.buckets) {
            horizon.push_back(bucket.Period());
            if (constantBuckets)
                break;
        }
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
            s.output << BuildAddCommodityLine(timeCommodity) << '\n';
            for (const char* unit : {"Minutes", "Seconds"})
                s.WriteUomToCommodity(timeCommodity, ItemUOM(setTimeId, unit, "1", std::string()));
            for (const std::string& period : horizon) {
                AttachLiteral(setNode, setTimeName, setTimeId, false, "1.0", period);
                AttachLiteral(routing, setTimeName, setTimeId, true, "-1.0", period);
                Arc(setTimeName, setTimeId, setNode, routing, period);
            }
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
                for (const ProcessBomEntry& resource : bor.resources)
                    BuildResource(allNode, bor, resource, horizon);
                for (const std::string& period : horizon) {
                    AttachLiteral(allNode, allOfSet, allOfSet, false, "1.0", period);
                    AttachLiteral(setNode, allOfSet, allOfSet, true, "-1.0", period);
                    Arc(allOfSet, allOfSet, allNode, setNode, period);
                }
            }
        }
    }

    void BuildResource(const NodeRef& allNode, const OperationBorData& bor, const ProcessBomEntry& resource,
                       const std::vector<std::string>& horizon)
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
        auto bucket = resource.buckets.begin();
        for (std::size_t j = 0; j < horizon.size(); ++j, ++bucket) {
            const double quantity = Negated(bucket->Quantity()) / divisor;
            AttachQuantity(allNode, cn, timeId, j == 0 ? &record->second.planningUom : nullptr, true, quantity,
                           horizon[j]);
            AttachLiteral(allNode, "AllofSet-Time", "AllofSet-Time", false, "1.0", horizon[j]);
        }
        const NodeRef source(machine->second);
        const std::string standardName = source.name + c + "STD", standardId = source.id + c + "STD";
        const std::string premiumName = source.name + c + "PREM", premiumId = source.id + c + "PREM";
        for (const std::string& period : horizon) {
            ArcToFirst(cn, timeId, allNode.name, allNode.id, standardName, standardId, period, false);
            if (machine->second.isPremium)
                ArcToFirst(cn, timeId, allNode.name, allNode.id, premiumName, premiumId, period, false);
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
    std::map<std::string, double> attachTotals;
    std::int32_t substitutionCount = 0;
    // Per consumed item set.
    std::map<std::string, double> primaryQuantities;
    // Over the whole build.
    std::set<std::string> controllers;
    std::map<std::string, std::string> routingBlocks;
    std::map<std::string, std::string> branchProcessSets;
    std::set<std::string> setsWithMembers;  // sets that got an "addnodetoset" line
    std::map<std::string, std::vector<const ResourceSetData*>> resourceSetsOfRouting;
    LineHeads<4> attachHead;
    LineHeads<6> arcHead;
    LineHeads<4> arcToFirstHead;
    CmdLine lineBuffer{""};
};

void ProcessState::OnEndElement()
{
    if (!IsElement("vopr-extract"))
        return;
    ProcessNodeBuilder(*this).Run();
    output.flush();
}

}  // namespace tav
