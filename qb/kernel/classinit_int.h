// Class initialisation bodies (class method 0) registered in the static class list: what a new
// object of each class holds beyond its field defaults.
#pragma once

#include "kernel/ls.h"

// Declares the slot 0 functions and maps class names to them, so an init body can serve several
// classes. TAV_CLASS_INITS is the single list of bodies: a macro passed as X is expanded once per
// name, which here yields one prototype each. The TAV_INIT_ aliases below then lead from a class
// name to one of these functions. Supply, Machine and the other plain node classes share
// InitNodeBuckets, and CrewBkt and ToolBkt share InitMachineBkt. An alias target has to be in this
// list, or it has no declaration here.
#define TAV_CLASS_INITS(X)                                                                          \
    X(NodeBuckets) X(Controller) X(Batch) X(Storage) X(Block) X(Arc) X(PALink) X(LinkBuckets)          \
    X(Currency) X(Commodity) X(Period) X(SupplyBkt) X(DemandBkt) X(MachineBkt) X(MachineDeltaBkt)    \
    X(StockBkt) X(StorageBkt) X(StorageDemandBkt) X(StorageCoverBkt) X(StorageCoverLocalBkt)         \
    X(ControllerBkt) X(MonitorBkt) X(PromotionBkt) X(DelayBkt) X(BatchBkt) X(LimiterBkt) X(BlockBkt) \
    X(NodeBlendBkt) X(LinkBlendBkt) X(ArcBkt) X(PALinkBkt) X(CurrencyBkt) X(RiskStrategy)            \
    X(MapLegendKey) X(MatchChange) X(Script) X(NodeRowDef) X(NodeFieldDef) X(CAMdata) X(View)        \
    X(SolveCfg) X(Root)

// Pastes the list name onto Init, so X(Batch) becomes int InitBatch(LoadSave* object). Each body
// takes the generic LoadSave header, which gives all of them one signature whatever the class.
#define TAV_DECLARE_INIT(T) int Init##T(LoadSave* object);
// The expansion supplies its own semicolons, so none follows here. The helper macro is dropped
// afterwards, while the list stays available to includers.
TAV_CLASS_INITS(TAV_DECLARE_INIT)
#undef TAV_DECLARE_INIT

// The slot 0 body of each class the method macros name by class (TAV_INIT_<class>).
#define TAV_INIT_Supply InitNodeBuckets
#define TAV_INIT_Machine InitNodeBuckets
#define TAV_INIT_Demand InitNodeBuckets
#define TAV_INIT_Working InitNodeBuckets
#define TAV_INIT_Replicator InitNodeBuckets
#define TAV_INIT_Stock InitNodeBuckets
#define TAV_INIT_Process InitNodeBuckets
#define TAV_INIT_Blender InitNodeBuckets
#define TAV_INIT_Separator InitNodeBuckets
#define TAV_INIT_Delay InitNodeBuckets
#define TAV_INIT_MachineDelta InitNodeBuckets
#define TAV_INIT_Limiter InitNodeBuckets
#define TAV_INIT_Monitor InitNodeBuckets
#define TAV_INIT_Promotion InitNodeBuckets
#define TAV_INIT_Crew InitNodeBuckets
#define TAV_INIT_Tool InitNodeBuckets
#define TAV_INIT_Controller InitController
#define TAV_INIT_ControllerSingle InitController
#define TAV_INIT_Batch InitBatch
#define TAV_INIT_Storage InitStorage
#define TAV_INIT_StorageDemand InitStorage
#define TAV_INIT_StorageCover InitStorage
#define TAV_INIT_StorageCoverLocal InitStorage
#define TAV_INIT_Block InitBlock
#define TAV_INIT_SupplyBkt InitSupplyBkt
#define TAV_INIT_MachineBkt InitMachineBkt
#define TAV_INIT_CrewBkt InitMachineBkt
#define TAV_INIT_ToolBkt InitMachineBkt
#define TAV_INIT_DemandBkt InitDemandBkt
#define TAV_INIT_StockBkt InitStockBkt
#define TAV_INIT_ControllerBkt InitControllerBkt
#define TAV_INIT_BlenderBkt InitNodeBlendBkt
#define TAV_INIT_SeparatorBkt InitNodeBlendBkt
#define TAV_INIT_BlockBkt InitBlockBkt
#define TAV_INIT_ArcBkt InitArcBkt
#define TAV_INIT_StorageBkt InitStorageBkt
#define TAV_INIT_StorageCoverBkt InitStorageCoverBkt
#define TAV_INIT_StorageCoverLocalBkt InitStorageCoverLocalBkt
#define TAV_INIT_DelayBkt InitDelayBkt
#define TAV_INIT_MonitorBkt InitMonitorBkt
#define TAV_INIT_PromotionBkt InitPromotionBkt
