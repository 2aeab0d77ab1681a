// Whole-node and whole-arc validation after one field changed: name repair, currency checks and
// conversion, unit factor, risk strategy, then class method 11 and the change notification; and
// the name uniqueness tests they use.
#pragma once

#include <cstdint>
#include <vector>

struct FieldRef;
struct LoadSave;
struct Node;
struct Root;

// 1 accepted, 0 corrected. factor: the unit conversion factor of a changed Unit of Measure (or null).
uint8_t ValidateNodeFields(LoadSave* object, FieldRef* changed, const double* factor);
// The result of class method 11 of the object (an arc or an arc bucket).
uint8_t ValidateArcFields(LoadSave* object, FieldRef* changed, const double* factor);
// 1 when the node's Currency was accepted (and its amounts converted), 0 when it was reset.
// The once-per-load "There are no currencies defined." notice: cleared by the command-file reader at
// the start of each load and by the import, set by the node handler after a node's first bucket line.
// An undefined code is told once per import, then on every later check outside imports.
bool IsCurrencyWarningShown();
// An object's currency code read by an import: true when the model defines it; otherwise false
// after "There are no currencies defined." or "The currency is not a defined currency.", told once
// per import (the shared notice flag).
bool AcceptImportedCurrency(const char* code);
void SetCurrencyWarningShown(bool shown);
uint8_t ValidateObjCurrency(Node* node);
// The factor the currency conversion applies to each period (index k) of an object whose currency
// has the code, one per period of the model, and its mode (1: the amounts in the currency give the
// base amounts, when the model is kept in currencies; 2: the reverse).
void CurrencyFactors(const char* code, std::vector<double>* factors, uint32_t* mode);
// The mode of the conversions while a command file is read: 0 (the default) follows the model's
// setting; the reader sets 2 while the file has given base amounts only and 1 while it has given
// amounts in currency only, so that the amounts a file gives are the ones kept.
void SetLoadCurrencyMode(uint32_t mode);
uint32_t LoadCurrencyMode();

// The file manager's import state (IsImportingFile), registered at engine start since the kernel is
// below the reader; the currency check and the arc search read it. Null: no import is running.
struct ValidateServiceHooks {
    bool (*isImportingFile)() = nullptr;
};
ValidateServiceHooks& ValidateHooks();

// True when the node's non-empty name clashes with no other node (by Integration ID when both
// nodes have one and one of them is not empty, else by name) and with no set other than block sets.
bool IsNodeNameUnique(Root* root, Node* node);
// True when a non-empty name is used by no node of the current model and no non-block set.
bool IsNameUnique(const char* name);
// Announces the change (field changed, with the field's address); always true.
bool NotifyFieldChangedCB(LoadSave* object, FieldRef* changed);

// The hexadecimal number that names a node or arc in a repaired name: stable for the object's
// life and across runs (the lower 32 bits of its serial number).
uint32_t RepairNameId(const LoadSave* object);
