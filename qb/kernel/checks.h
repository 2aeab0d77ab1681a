// Field change checks: the changed field handed to class method 11 (VirtValidateChange), and the
// rules the bucket, Block and Arc bodies share (cuts at the 1e20 limit, bound pairs, penalty
// floors, the typed risk adjusted cost, currency pairs and the cost coupling).
#pragma once

#include <cstdint>

struct FieldDesc;
struct LoadSave;

// One field of one object: the changed field's address is the object's address plus the row's
// byte position. A rule fires only when that address is the address of its own field in the
// object the check runs for, so a FieldRef of another object fires nothing.
struct FieldRef {
    void* object;
    const FieldDesc* field;
};

// The changed field's address, null for a null ref or a computed row (no storage).
void* ChangedFieldAddress(const FieldRef* ref);


// The colour expression check of Block and Arc: false (after reporting) when the text does not
// compile as an expression; a null text compiles.
bool CheckColorExpression(const char* text);
