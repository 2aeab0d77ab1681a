// The compiled form of an expression: one heap block of fixed-size nodes addressed by 16-bit
// indices, and the evaluation error codes.
//
//  kind | node                       | payload
//  -----+----------------------------+---------------------------------------------
//  n    | number                     | value
//  v    | current value x            | -
//  f    | field reference            | name (owned)
//  F    | function call              | function; argCount, argSlots, argIndex (owned)
//  + - * / %                         | kids.left, kids.right
//  = N < > L G (==, !=, <, >, <=, >=)| kids.left, kids.right
//  & | ^ (AND, OR, XOR)              | kids.left, kids.right
#pragma once

#include "console/expr.h"

// The bound an expression value is clipped to, both when constants fold and when it runs.
constexpr double kUnbounded = 1e20;

struct ExprChildren {
    int16_t left;
    int16_t right;
};

struct ExprNode {
    uint8_t kind;
    union {
        double value;
        char* name;
        ExprFunction function;
        ExprChildren kids;
    } u;
    int32_t argCount;   // call nodes: arguments + 1
    char** argSlots;    // call nodes: argCount owned pointers
    int32_t* argIndex;  // call nodes: argCount entries
};

struct CompiledExpr {
    uint16_t root;
    uint16_t count;
    ExprNode* nodes; // points just behind this header, in the same block
};

// Evaluation error codes.
enum ExprError { kExprOk = 0, kExprDivideByZero = 102, kExprUnknownField = 103, kExprFunctionFailed = 104 };

// The code of the last ExprEvaluate (0 after a success).
int ExprLastError();

// The implementations the evaluator recognises for lazy evaluation.
int ExprIfFunction(double* result, int argCount, char** argSlots, int32_t* argIndex, void* objectContext);
int ExprRangeMapFunction(double* result, int argCount, char** argSlots, int32_t* argIndex, void* objectContext);

// Frees what a node owns (field name, argument slots and arrays).
void ExprFreeNodeParts(ExprNode* node);

// Restores the random sequence of RAND (tests).
void ExprResetRandomForTests();
