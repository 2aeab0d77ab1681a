// The registered bodies of class methods 11 (field change checks), 21 (unit conversion) and 22
// (currency conversion); the class method lists in sysdesc.cpp refer to them.
#pragma once

#include <cstdint>

#include "kernel/methods.h"

// Slot 11.
uint8_t ValidateChange_SupplyBkt(LoadSave*, FieldRef*);
uint8_t ValidateChange_MachineBkt(LoadSave*, FieldRef*);  // also MachineDeltaBkt, CrewBkt, ToolBkt
uint8_t ValidateChange_DemandBkt(LoadSave*, FieldRef*);
uint8_t ValidateChange_StockBkt(LoadSave*, FieldRef*);
uint8_t ValidateChange_ControllerBkt(LoadSave*, FieldRef*);
uint8_t ValidateChange_BlenderBkt(LoadSave*, FieldRef*);  // the Blender node's (24) and SeparatorBkt (93)
uint8_t ValidateChange_BlockBkt(LoadSave*, FieldRef*);
uint8_t ValidateChange_ArcBkt(LoadSave*, FieldRef*);
uint8_t ValidateChange_StorageBkt(LoadSave*, FieldRef*);  // also StorageDemandBkt
uint8_t ValidateChange_StorageCoverBkt(LoadSave*, FieldRef*);
uint8_t ValidateChange_StorageCoverLocalBkt(LoadSave*, FieldRef*);
uint8_t ValidateChange_DelayBkt(LoadSave*, FieldRef*);
uint8_t ValidateChange_MonitorBkt(LoadSave*, FieldRef*);
uint8_t ValidateChange_PromotionBkt(LoadSave*, FieldRef*);
uint8_t ValidateChange_Block(LoadSave*, FieldRef*);
uint8_t ValidateChange_Arc(LoadSave*, FieldRef*);
inline constexpr auto ValidateChange_SeparatorBkt = ValidateChange_BlenderBkt;
inline constexpr auto ValidateChange_CrewBkt = ValidateChange_MachineBkt;
inline constexpr auto ValidateChange_ToolBkt = ValidateChange_MachineBkt;

// Slot 21: one table-driven body for the node types with units, one for the bucketed attach links.
int ScaleNodeUom(LoadSave* node, int32_t periodIndex, double factor);
int ScaleLinkUom(LoadSave* link, int32_t periodIndex, double factor);
// Slot 22: one table-driven body for the node types with money, Block and Arc.
int UpdateObjCurrencyCosts(LoadSave* object, uint32_t periodIndex, double rateFactor, uint32_t mode);
