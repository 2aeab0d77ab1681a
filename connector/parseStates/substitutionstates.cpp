// Customer product substitution states: reading substitutions and their buckets, and writing the
// substitution Process nodes, their attaches and arcs, and the branches' substitution blocks.
#include "connector/parseStates/substitutionstates.h"

#include "connector/parseStates/connectorparameters.h"
#include "foundation/util/connectorlog.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace tav {

namespace {
// Callers report an empty field and carry on, so a field whose element is empty keeps the value it
// was reset to at the start of its substitution or bucket.
void SubstitutionWarn(const std::string& message)
{
    ConnectorLog::Warning(1, message);
}
}  // namespace

// Keeps references to the three tables, so they must outlive this state, and they must be filled
// before the first substitution closes because lookups happen at that moment. The concatenator is
// copied here and has to be the one the registry's keys were built with, or no storage node is
// found.
CustomerProdSubstitutionState::CustomerProdSubstitutionState(
    std::ostream& out, const std::multimap<std::string, StorageNode>& storageNodes,
    const std::map<std::string, BranchRecord>& branchMap, const std::map<std::string, CommodityData>& commodityMap)
    : XmlImportState("vopr-extract"), mOut(out), mStorageNodes(storageNodes), mBranchMap(branchMap),
      mCommodityMap(commodityMap), concatenator(ConnectorParameters::Instance().concatenator)
{
}

// Puts the concatenator between parts, not before the first. With "_" as concatenator, "PR",
// "DC_SUB", "B1" give "PR_DC_SUB_B1". An empty part still keeps its separator, so "B1" and "" give
// "B1_".
std::string CustomerProdSubstitutionState::Join(std::initializer_list<std::string> parts) const
{
    std::string joined;
    for (const std::string& part : parts) {
        // Compares addresses, not text, so a later part equal to the first still gets its
        // separator.
        if (&part != parts.begin())
            joined += concatenator;
        joined += part;
    }
    return joined;
}

// Returns an empty string both for an unknown code and for a branch without a name;
// WriteSubstitutionAtBranch skips the branch in either case.
std::string CustomerProdSubstitutionState::BranchName(const std::string& code) const
{
    const auto found = mBranchMap.find(code);
    return found == mBranchMap.end() ? std::string() : found->second.name;
}

// Process nodes and substitution blocks draw from the same counters, so they step down one
// diagonal without sharing a point: the first call gives (300, 30), the third (320, 50).
std::pair<std::int32_t, std::int32_t> CustomerProdSubstitutionState::NextPosition()
{
    const auto x = static_cast<std::int32_t>(10 * positionX + 300);
    const auto y = static_cast<std::int32_t>(10 * positionY + 30);
    ++positionX;
    ++positionY;
    return {x, y};
}

void CustomerProdSubstitutionState::OnStartElement()
{
    // One state object reads all the substitutions, so the fields are emptied at each start tag. A
    // branch code left from the previous substitution would tie one that names no branch to that
    // single branch.
    if (IsElement("customerProductSubstitution")) {
        buckets.clear();
        itemCode.clear();
        substituteItemCode.clear();
        branchCode.clear();
        ratio = 0;
    } else if (IsElement("bucketList")) {
        (new CustomerProdSubstitutionBucketState(&buckets))->Push(mpStatePath);
    }
}

// Nothing is written before the substitution's own end tag, so its child elements may come in any
// order.
void CustomerProdSubstitutionState::OnEndElement()
{
    if (IsElement("itemCode")) {
        if (Text().empty())
            SubstitutionWarn("itemCode element in customerProductSubstitution is empty.");
        else
            itemCode = Text();
    } else if (IsElement("substituteItemCode")) {
        if (Text().empty())
            SubstitutionWarn("mSubstituteItemCode element in customerProductSubstitution is empty.");
        else
            substituteItemCode = Text();
    } else if (IsElement("branchCode")) {
        // No warning here: a missing or empty branch code is valid and means every branch that
        // stores the item.
        if (!Text().empty())
            branchCode = Text();
    } else if (IsElement("ratio")) {
        // An empty ratio leaves the 0 set at the start tag, which then becomes the quantity of the
        // outgoing attach.
        if (Text().empty())
            SubstitutionWarn("mRatio element in customerProductSubstitution is empty.");
        else
            ratio = TextAsDouble();
    } else if (IsElement("customerProductSubstitution")) {
        // The order matters: the first call collects the new blocks in substitutionBlocks, the
        // second writes them with this substitution's buckets, and the clear keeps the next
        // substitution from writing them again.
        WriteSubstitution();
        WriteSubstitutionBlocks();
        substitutionBlocks.clear();
        mOut.flush();
    } else if (IsElement("customerProductSubstitutionList")) {
        // Kept until the list ends, so a second substitution at the same branch adds its process
        // to the existing block set without writing the block again.
        blockedBranches.clear();
    }
}

void CustomerProdSubstitutionState::WriteSubstitution()
{
    // A named branch is taken without asking whether it stores the item; if it does not, the arcs
    // into the item's storage are simply absent.
    if (!branchCode.empty()) {
        WriteSubstitutionAtBranch(branchCode);
        return;
    }
    // The registry is a multimap, so a key can occur several times. One process per key is enough,
    // since WriteSubstitutionAtBranch covers all the nodes of a key: two nodes under "B1_I7" give
    // one process with two outgoing arcs per bucket written.
    std::vector<std::string> taken;
    for (const auto& entry : mStorageNodes) {
        const std::string& key = entry.first;
        const StorageNode& node = entry.second;
        std::string branch;
        // The node's own codes are used only when they rebuild the key exactly; otherwise the key
        // itself is taken apart below.
        if (node.itemCode == itemCode && key == node.branchCode + concatenator + itemCode) {
            // The node's own branch code: cutting the key at its first concatenator would take a
            // branch code that holds the concatenator apart and miss the branch.
            branch = node.branchCode;
        } else {
            // All that follows the first concatenator must equal the item code. For item "I7", key
            // "B1_I7" yields branch "B1", while "B1_I77" and "B1_X_I7" are passed over.
            const std::size_t at = key.find(concatenator);
            if (at == std::string::npos || key.compare(at + concatenator.size(), std::string::npos, itemCode) != 0)
                continue;
            branch = key.substr(0, at);
        }
        if (std::find(taken.begin(), taken.end(), key) != taken.end())
            continue;
        taken.push_back(key);
        WriteSubstitutionAtBranch(branch);
    }
}

void CustomerProdSubstitutionState::WriteSubstitutionAtBranch(const std::string& branch)
{
    // Checked before anything is written or recorded, so a skipped branch uses up no position and
    // is not marked as having its block.
    const std::string branchName = BranchName(branch);
    if (branchName.empty()) {
        SubstitutionWarn("BranchName from BranchGeoLocation table is empty.");
        return;
    }
    // An item or substitute missing from the commodity map gets an empty name and unit; its code
    // still appears in the ids.
    const auto item = mCommodityMap.find(itemCode);
    const auto substitute = mCommodityMap.find(substituteItemCode);
    const std::string itemName = item == mCommodityMap.end() ? std::string() : item->second.name;
    const std::string itemUnit = item == mCommodityMap.end() ? std::string() : item->second.planningUom;
    const std::string substituteName = substitute == mCommodityMap.end() ? std::string() : substitute->second.name;
    const std::string substituteUnit =
        substitute == mCommodityMap.end() ? std::string() : substitute->second.planningUom;
    // These keys must be joined in the registry's order, branch then item. A commodity without
    // storage at the branch gives an empty range, and its arc loop below does not run.
    const auto itemStorages = mStorageNodes.equal_range(Join({branch, itemCode}));
    const auto substituteStorages = mStorageNodes.equal_range(Join({branch, substituteItemCode}));

    ProcessNode process;
    process.buckets = buckets;
    // The id is built from codes and the name from names, with the parts in the same order. Both
    // are read back once and reused in the lines below, so attaches and arcs refer to the very
    // node added here.
    process.integrationId = Join({"PR", "DC_SUB", branch, itemCode, substituteItemCode});
    process.name = Join({"PR", "DC_SUB", branchName, itemName, substituteName});
    const std::string id = process.GetIntegrationId();
    const std::string name = process.GetName();

    const std::string blockSet = Join({"BL", "DC", branchName, "Substitutions"});
    // blockedBranches is asked rather than substitutionBlocks, which is emptied after each
    // substitution. The record's name field holds the block set's name, not the branch's.
    if (std::find(blockedBranches.begin(), blockedBranches.end(), branch) == blockedBranches.end()) {
        substitutionBlocks.emplace(branch, BranchRecord{branch, blockSet, "0.0", "0.0", ""});
        blockedBranches.push_back(branch);
    }

    const auto [x, y] = NextPosition();
    CmdLine node = CmdLineBegin("addnode");
    CmdLineAddTaggedValue(node, "type", "Process");
    CmdLineAddTaggedValue(node, "name", name);
    CmdLineAddTaggedValue(node, "integrationId", id);
    CmdLineAddTaggedValue(node, "Category", "Other");
    CmdLineAddTaggedValue(node, "x", x);
    CmdLineAddTaggedValue(node, "y", y);
    WriteLine(node);
    // The nested calls append from the inside out: set, name, id.
    WriteLine(CmdLineAddQuotedValue(CmdLineAddQuotedValue(CmdLineAddQuotedValue(CmdLineBegin("addnodetoset"), blockSet),
                                                          name),
                                    id));

    const bool constantBuckets = ConnectorParameters::Instance().useConstantBuckets;
    // Every attach and arc carries the unit of its own commodity: the substitute's going in, the
    // item's coming out, as the process builder's substitutions do.
    for (const BucketData& bucket : process.buckets) {
        CmdLine in = CmdLineBegin("addattach");
        CmdLineAddTaggedValue(in, "node", name);
        CmdLineAddTaggedValue(in, "integrationId", id);
        CmdLineAddTaggedValue(in, "commodity", substituteName);
        CmdLineAddTaggedValue(in, "commodityId", substituteItemCode);
        CmdLineAddTaggedValue(in, "uom", substituteUnit);
        CmdLineAddTaggedValue(in, "in", true);
        // The substitute goes in with -1 and the item comes out with the ratio, so a ratio of 2
        // writes quantity 2 against -1.
        CmdLineAddTaggedValue(in, "quantity", std::int32_t{-1});
        if (!constantBuckets)
            CmdLineAddTaggedValue(in, "period", bucket.Period());
        WriteLine(in);

        CmdLine out = CmdLineBegin("addattach");
        CmdLineAddTaggedValue(out, "node", name);
        CmdLineAddTaggedValue(out, "integrationId", id);
        CmdLineAddTaggedValue(out, "commodity", itemName);
        CmdLineAddTaggedValue(out, "commodityId", itemCode);
        CmdLineAddTaggedValue(out, "uom", itemUnit);
        CmdLineAddTaggedValue(out, "in", false);
        CmdLineAddTaggedValue(out, "quantity", ratio);
        if (!constantBuckets)
            CmdLineAddTaggedValue(out, "period", bucket.Period());
        WriteLine(out);

        // The substitute comes from its own storage nodes at the branch; only they have an attach
        // point for it. The item goes back into the item's storage nodes.
        for (auto storage = substituteStorages.first; storage != substituteStorages.second; ++storage) {
            CmdLine arc = CmdLineBegin("addarc");
            CmdLineAddTaggedValue(arc, "commodity", substituteName);
            CmdLineAddTaggedValue(arc, "commodityId", substituteItemCode);
            CmdLineAddTaggedValue(arc, "uom", substituteUnit);
            CmdLineAddTaggedValue(arc, "from", storage->second.GetName());
            CmdLineAddTaggedValue(arc, "fromId", storage->second.GetIntegrationId());
            CmdLineAddTaggedValue(arc, "to", name);
            CmdLineAddTaggedValue(arc, "toId", id);
            // Cost and maximum sit only on the arcs out of the substitute's storage. A period that
            // is not available has maximum 0 here, which closes the substitution at its entry; the
            // item's arcs need no limit of their own.
            CmdLineAddTaggedValue(arc, "cost", bucket.Cost());
            CmdLineAddTaggedValue(arc, "max", bucket.Maximum());
            if (!constantBuckets)
                CmdLineAddTaggedValue(arc, "period", bucket.Period());
            WriteLine(arc);
        }
        for (auto storage = itemStorages.first; storage != itemStorages.second; ++storage) {
            CmdLine arc = CmdLineBegin("addarc");
            CmdLineAddTaggedValue(arc, "commodity", itemName);
            CmdLineAddTaggedValue(arc, "commodityId", itemCode);
            CmdLineAddTaggedValue(arc, "uom", itemUnit);
            CmdLineAddTaggedValue(arc, "from", name);
            CmdLineAddTaggedValue(arc, "fromId", id);
            CmdLineAddTaggedValue(arc, "to", storage->second.GetName());
            CmdLineAddTaggedValue(arc, "toId", storage->second.GetIntegrationId());
            CmdLineAddTaggedValue(arc, "period", bucket.Period());
            WriteLine(arc);
        }
        // With constant buckets the first bucket stands for the whole horizon.
        if (constantBuckets)
            break;
    }
}

// Covers only the branches that this substitution met first; when their blocks were all written
// earlier in the list, the map is empty and nothing is written.
void CustomerProdSubstitutionState::WriteSubstitutionBlocks()
{
    for (const auto& [branch, record] : substitutionBlocks) {
        const std::string branchBlock = Join({"BL", "DC", BranchName(branch)});
        const std::string& blockSet = record.name;
        WriteLine(CmdLineAddQuotedValue(CmdLineBegin("blockset"), blockSet));
        bool first = true;
        for (const BucketData& bucket : buckets) {
            CmdLine line = CmdLineBegin("addnode");
            CmdLineAddTaggedValue(line, "type", "Block");
            CmdLineAddTaggedValue(line, "name", blockSet);
            CmdLineAddTaggedValue(line, "Category", "Manufacturing");
            CmdLineAddTaggedValue(line, "isLocation", "false");
            // Position, symbol and colour go on the first period's line alone, and NextPosition is
            // called only there, so a block uses one position however many periods it has.
            if (first) {
                const auto [x, y] = NextPosition();
                CmdLineAddTaggedValue(line, "mapx", record.longitude);
                CmdLineAddTaggedValue(line, "mapy", record.latitude);
                CmdLineAddTaggedValue(line, "x", x);
                CmdLineAddTaggedValue(line, "y", y);
                CmdLineAddTaggedValue(line, "symbol", BranchSymbolCode(record));
                CmdLineAddTaggedValue(line, "mapnodecolor", BranchColor(record));
            }
            CmdLineAddTaggedValue(line, "period", bucket.Period());
            WriteLine(line);
            first = false;
        }
        // Nests the substitution block inside the branch's own block, for example
        // "BL_DC_North_Substitutions" in "BL_DC_North".
        WriteLine(CmdLineAddQuotedValue(CmdLineAddQuotedValue(CmdLineBegin("addnodetoset"), branchBlock), blockSet));
    }
}

// Appends to the caller's list through the pointer, so that list must stay alive while this state
// is on the path.
CustomerProdSubstitutionBucketState::CustomerProdSubstitutionBucketState(std::list<BucketData>* pBuckets)
    : XmlImportState("bucketList"), mpBuckets(pBuckets)
{
}

void CustomerProdSubstitutionBucketState::OnStartElement()
{
    if (!IsElement("bucket"))
        return;
    // The same bucket member serves the whole list; without the reset, a bucket lacking cost or
    // availability would inherit the previous one's.
    bucket.Reset();
    const std::string& start = XmlGetRequiredAttribute(Attributes(), "startDate");
    if (start.empty())
        SubstitutionWarn("Start date in bucket is empty !");
    else
        bucket.SetPeriod(start);
}

void CustomerProdSubstitutionBucketState::OnEndElement()
{
    if (IsElement("cost")) {
        if (Text().empty())
            SubstitutionWarn("cost element in bucket is empty.");
        else
            bucket.SetCost(TextAsDouble());
    } else if (IsElement("available")) {
        if (Text().empty()) {
            SubstitutionWarn("available element in bucket is empty.");
        } else {
            // The comparison ignores case: "yes" and "Yes" open the arc without limit, and other
            // non-empty text closes it with 0. The cast to unsigned char is needed because toupper
            // is undefined for negative char values.
            std::string upper = Text();
            for (char& ch : upper)
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            bucket.SetMaximum(upper == "YES" ? BucketData::kInfinity : 0.0);
        }
    } else if (IsElement("bucket")) {
        mpBuckets->push_back(bucket);
    }
}

}  // namespace tav
