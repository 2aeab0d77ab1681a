// Compile-time checks of the model records: every record is standard-layout (so byte offsets are
// well defined), records extend their parent's record in place, and the layouts other code relies
// on keep their shape.
#include <cstddef>
#include <type_traits>

#include "kernel/noderecords.h"
#include "kernel/records.h"

namespace {

template <typename... T>
constexpr bool AllStandardLayout() {
    return (std::is_standard_layout_v<T> && ...);
}

static_assert(AllStandardLayout<LoadSave, Link, Element, Bucket, Graph, Commodity, Attach, AttachLink, LinkBuckets,
                                PALink, BlenderLink, CALink, SeparatorLink, BALink, SALink, Node, Arc, Period,
                                PSkeleton, Set, View, ElLink, ElLink15, BlockTree, NodeRowDef, NodeFieldDef,
                                NodeMapping, NodeFieldData, CAMdata, Currency, RiskStrategy, MapLegendKey, Scenario,
                                MatchChange, ScenImport, Smart, SolveRes, Script, ScenarioTree, SolveSettings,
                                SolveCfg, Query, QueryNatural, QuerySingle, QueryTable, QueryMulti,
                                QueryMultiPeriodMultiCommodity, Root>());
static_assert(AllStandardLayout<Supply, Machine, Demand, Working, Replicator, Stock, Controller, ControllerSingle,
                                Process, Blender, Block, Storage, StorageDemand, StorageCover, StorageCoverLocal,
                                Delay, MachineDelta, Limiter, Batch, Monitor, Promotion, Separator, Crew, Tool>());
static_assert(AllStandardLayout<SupplyBkt, MachineBkt, DemandBkt, WorkingBkt, ReplicatorBkt, StockBkt, ControllerBkt,
                                ProcessBkt, BlenderBkt, BlockBkt, ArcBkt, PALinkBkt, BlenderLinkBkt, CALinkBkt,
                                StorageBkt, StorageDemandBkt, StorageCoverBkt, StorageCoverLocalBkt, DelayBkt,
                                MachineDeltaBkt, LimiterBkt, BatchBkt, MonitorBkt, PromotionBkt, SeparatorBkt,
                                CurrencyBkt>());

// The header every walk reads, at the start of every record.
static_assert(offsetof(LoadSave, classId) == 0 && sizeof(LoadSave) == 24);
static_assert(sizeof(Link) == 40 && sizeof(Element) == 56 && sizeof(Bucket) == 72);
static_assert(offsetof(Node, name) == sizeof(Element) && offsetof(Bucket, owner) == sizeof(Element));

// The four bucketed link classes share their bucket fields (one slot 13/14 body serves all).
static_assert(offsetof(PALink, base.firstBucket) == offsetof(CALink, base.firstBucket));
static_assert(offsetof(BlenderLink, base.currentBucket) == offsetof(SeparatorLink, base.currentBucket));

// Skip-list nodes of every level share the prefix of level 1.
static_assert(offsetof(ElLink15, forward) == offsetof(ElLink, forward));
static_assert(sizeof(ElLink15) == sizeof(ElLink) + 14 * sizeof(void*));

// The root's embedded solver settings block has the layout of a SolveCfg record.
static_assert(offsetof(Root, solve) - offsetof(Root, solveHeader) == offsetof(SolveCfg, settings));
static_assert(offsetof(Root, recordExtensionMaps) - offsetof(Root, solveHeader) == offsetof(Link, prev));

// Record sizes: a change here moves field offsets that tables and stored layouts depend on.
static_assert(sizeof(Graph) == 64);
static_assert(sizeof(Node) == 248);
static_assert(sizeof(Arc) == 232);
static_assert(sizeof(Block) == 352);
static_assert(sizeof(SupplyBkt) == 248);
static_assert(sizeof(StockBkt) == 424);
static_assert(sizeof(StorageCoverLocalBkt) == 280);
static_assert(sizeof(Root) == 1744);

}  // namespace
