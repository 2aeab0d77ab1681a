// Expression compiler: tokenizer, recursive-descent parser with constant folding of unary minus
// and constant functions, release of compiled forms, and the function registry.
//
// Grammar, loosest first:
//   expr    := cond { (AND | OR | XOR) cond }          left-grouping, one level
//   cond    := sum [ (= | <> | != | < | > | <= | >=) sum ]   at most one comparison
//   sum     := term { (+ | -) term }
//   term    := unary { (* | / | %) unary }
//   unary   := + unary | - unary | primary
//   primary := number | * (1e20) | x | ( expr ) | name | name ( args )
#include "console/expr_int.h"

#include "console/clocale.h"
#include "console/textutil.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The limit for one token's characters, quotes not counted; text_ has one more element, so the
// closing NUL fits at index 128.
constexpr int kMaxTokenText = 128;
// Matches the highest maxArgs used in RegisterStandardFunctions. A 33rd argument is a syntax error
// whatever function is called.
constexpr int kMaxCallArgs = 32;
// Ten times the node buffer the language was designed with; it also bounds the evaluator's
// recursion. Nesting (parentheses, unary signs) is bounded separately.
constexpr int kMaxNodes = 1000;
constexpr int kMaxNesting = 1000;
constexpr int kMaxFunctions = 256;

// Kept in strcmp order, which the binary search in FindFunctionIndex relies on. Inserting a new
// name shifts the entries after it, so an index or pointer into the table holds only until the
// next new name is registered.
ExprFuncEntry g_functions[kMaxFunctions];
int g_functionCount = 0;
int g_tokenizerFlag = 0;

struct SyntaxError {};

// Operators have no enumerator: their token is the character itself, or 'N' for not equal, 'L' for
// <=, 'G' for >=, and '&', '|', '^' for AND, OR, XOR. The parser stores these codes unchanged as
// node kinds, so a new code must also be handled in Eval and, for a condition, in ExprIsCondition.
enum Token : int {
    kEnd = 0,
    kNumber = 'n',
    kCurrent = 'v',
    kName = 'f',
    kText = 's',
    kBad = 'e',
};

// The characters that end an unquoted name. '%' is not among them, so "a%b" is read as one name
// while "a % b" is a remainder; a name that contains a separator has to be quoted.
bool IsNameSeparator(char c)
{
    return c == '-' || c == '+' || c == '/' || c == '*' || c == '!' || c == '<' || c == '>' || c == '=' ||
           c == '(' || c == ')' || c == ',' || c == ' ' || c == '\t';
}

// Binary search by strcmp, so case matters. When the name is missing the result is the place to
// insert it: with ABS and SUM registered, "MAX" gives 1 and *found is false.
int FindFunctionIndex(const char* name, bool* found)
{
    int lo = 0, hi = g_functionCount;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        int cmp = std::strcmp(g_functions[mid].name, name);
        if (cmp == 0) {
            *found = true;
            return mid;
        }
        if (cmp < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    *found = false;
    return lo;
}

char* DupString(const char* text)
{
    size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (!copy)
        std::abort();
    std::memcpy(copy, text, n);
    return copy;
}

// One compilation. Nodes are appended as they are created; a syntax error throws and the
// destructor frees whatever the nodes own.
class Compiler {
public:
    explicit Compiler(const char* text) : pos_(text), tokStart_(text) { nodes_.reserve(100); }
    ~Compiler()
    {
        // Covers the syntax error path, where half-built nodes still own names and argument slots.
        // After TakeNodes the vector is empty and nothing is freed here.
        for (ExprNode& n : nodes_)
            ExprFreeNodeParts(&n);
    }

    void Next();
    int ParseExpr();
    int Token() const { return tok_; }
    const char* Pos() const { return pos_; }
    const char* TokStart() const { return tokStart_; }
    // Moving the vector out also hands over the strings its nodes point to; a copy would leave two
    // owners that both free them.
    std::vector<ExprNode> TakeNodes() { return std::move(nodes_); }

private:
    void ReadQuoted(char quote);
    void ReadNumber();
    void ReadName();
    bool CopySuffix(const char** p, int* n);
    int AddNode(uint8_t kind);
    int ParseCond();
    int ParseSum();
    int ParseTerm();
    int ParseUnary();
    int ParsePrimary();
    int ParseCall(const std::string& name);

    const char* pos_;
    const char* tokStart_;
    int tok_ = kEnd;
    char text_[kMaxTokenText + 1] = "";
    double value_ = 0.0;
    int depth_ = 0;
    std::vector<ExprNode> nodes_;
};

// Counts the parser's nesting; too deep a text is a syntax error instead of a stack overflow.
class NestingGuard {
public:
    explicit NestingGuard(int* depth) : depth_(depth)
    {
        // ParseExpr and ParseUnary both hold a guard, so each parenthesis costs two levels: 499
        // nested ones around a number reach 1000, and one more fails. On the throw the destructor
        // does not run and the count stays raised, which no longer matters because the compilation
        // ends.
        if (++*depth_ > kMaxNesting)
            throw SyntaxError{};
    }
    ~NestingGuard() { --*depth_; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

private:
    int* depth_;
};

// Copies ":" and the period suffix (optional "#", optional sign, digits) into the token text.
bool Compiler::CopySuffix(const char** p, int* n)
{
    // Refuses a character once the text is full, which keeps the last element of text_ free for
    // the NUL that the callers write.
    auto put = [&](char c) {
        if (*n >= kMaxTokenText)
            return false;
        text_[(*n)++] = c;
        return true;
    };
    if (!put(*(*p)++))
        return false;
    if (**p == '#' && !put(*(*p)++))
        return false;
    if ((**p == '+' || **p == '-') && !put(*(*p)++))
        return false;
    while (IsDigit(**p)) {
        if (!put(*(*p)++))
            return false;
    }
    return true;
}

// Reads up to the next quote of the same sort; there is no escape for that quote inside the text.
// A text that begins with '#' becomes a text argument, anything else a name, so a quoted 'AND' is
// a name and not the operator.
void Compiler::ReadQuoted(char quote)
{
    const char* p = pos_ + 1;
    int n = 0;
    bool ok = true;
    while (*p && *p != quote) {
        // The suffix has to be the last thing before the closing quote: 'a:3' is accepted, while
        // 'a:3b' stops at the b and becomes a bad token.
        if (g_tokenizerFlag && *p == ':') {
            ok = CopySuffix(&p, &n);
            break;
        }
        if (n >= kMaxTokenText) {
            ok = false;
            break;
        }
        text_[n++] = *p++;
    }
    text_[n] = '\0';
    if (!ok || *p != quote) {
        tok_ = kBad;
        pos_ = *p ? p + 1 : p;
        return;
    }
    pos_ = p + 1;
    tok_ = text_[0] == '#' ? kText : kName;
}

// Takes digits with at most one point, then an optional exponent, and converts the whole span at
// once: "2e3" gives 2000. No sign is read here, since a leading '-' is a token of its own that
// ParseUnary handles.
void Compiler::ReadNumber()
{
    const char* p = pos_;
    bool dot = false;
    while (IsDigit(*p) || *p == '.') {
        if (*p == '.') {
            if (dot) {
                // A second point: the error is reported there.
                tokStart_ = p;
                pos_ = p + 1;
                tok_ = kBad;
                return;
            }
            dot = true;
        }
        ++p;
    }
    if (*p == 'e' || *p == 'E') {
        ++p;
        if (*p == '+' || *p == '-')
            ++p;
        while (IsDigit(*p))
            ++p;
    }
    value_ = tav::ParseCDouble(pos_, p);
    pos_ = p;
    tok_ = kNumber;
}

// With the tokenizer flag on, a period suffix belongs to the name even though it may hold a sign:
// "Cost:-1" is one name, and "Cost:1-2" is the name "Cost:1" less 2. Without the flag ':' is an
// ordinary character, so "Cost:-1" is the name "Cost:" less 1.
void Compiler::ReadName()
{
    const char* p = pos_;
    int n = 0;
    while (*p && !IsNameSeparator(*p) && n < kMaxTokenText) {
        if (g_tokenizerFlag && *p == ':') {
            CopySuffix(&p, &n);
            break;
        }
        text_[n++] = *p++;
    }
    text_[n] = '\0';
    pos_ = p;
    if (text_[0] == '#')
        tok_ = kText;
    else if (std::strcmp(text_, "AND") == 0)
        tok_ = '&';
    else if (std::strcmp(text_, "OR") == 0)
        tok_ = '|';
    else if (std::strcmp(text_, "XOR") == 0)
        tok_ = '^';
    else
        tok_ = kName;
}

// Reads the next token into tok_, with its text in text_ or its number in value_. Both are
// overwritten by the following call, so a parser method must use or copy them before it moves on.
void Compiler::Next()
{
    // Bytes of 128 and above are not tested with isspace, whose answer for them depends on the
    // locale; they become part of a name.
    while (*pos_ && static_cast<unsigned char>(*pos_) < 128 && std::isspace(static_cast<unsigned char>(*pos_)))
        ++pos_;
    tokStart_ = pos_;
    char c = *pos_;
    switch (c) {
    case '\0':
        tok_ = kEnd;
        return;
    case '!':
        if (pos_[1] == '=') {
            tok_ = 'N';
            pos_ += 2;
        } else {
            tok_ = kBad;
        }
        return;
    case '<':
        if (pos_[1] == '>' || pos_[1] == '=') {
            tok_ = pos_[1] == '>' ? 'N' : 'L';
            pos_ += 2;
        } else {
            tok_ = '<';
            ++pos_;
        }
        return;
    case '>':
        if (pos_[1] == '=') {
            tok_ = 'G';
            pos_ += 2;
        } else {
            tok_ = '>';
            ++pos_;
        }
        return;
    case '%':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case '-':
    case '/':
    case '=':
        tok_ = c;
        ++pos_;
        return;
    default:
        break;
    }
    // This test comes before ReadName, so an unquoted name cannot begin with a lower-case x while
    // the flag is on; in quotes it can.
    if (g_tokenizerFlag && c == 'x') {
        tok_ = kCurrent;
        ++pos_;
    } else if (c == '\'' || c == '"') {
        ReadQuoted(c);
    } else if (IsDigit(c) || c == '.') {
        ReadNumber();
    } else {
        ReadName();
    }
}

// Returns an index and not a pointer, because push_back may move the nodes. The limit also keeps
// every index within the int16_t child links: 500 numbers joined by '+' need 999 nodes and pass,
// 501 need 1001 and fail.
int Compiler::AddNode(uint8_t kind)
{
    if (static_cast<int>(nodes_.size()) >= kMaxNodes)
        throw SyntaxError{};
    ExprNode node{};
    node.kind = kind;
    nodes_.push_back(node);
    return static_cast<int>(nodes_.size()) - 1;
}

// AND, OR and XOR share one level and group to the left: "1 OR 0 AND 0" is "(1 OR 0) AND 0" and
// gives 0. Parentheses and expression arguments come back in here, which is where nesting grows.
int Compiler::ParseExpr()
{
    NestingGuard guard(&depth_);
    int left = ParseCond();
    while (tok_ == '&' || tok_ == '|' || tok_ == '^') {
        // The operator node is made before its right operand, and its links are filled in
        // afterwards through the index. For "2+3" the nodes are 2, '+', 3, so the root is node 1
        // and neither the first nor the last one.
        int op = AddNode(static_cast<uint8_t>(tok_));
        Next();
        int right = ParseCond();
        nodes_[op].u.kids = {static_cast<int16_t>(left), static_cast<int16_t>(right)};
        left = op;
    }
    return left;
}

int Compiler::ParseCond()
{
    int left = ParseSum();
    // An if and not a loop: in "1 < 2 < 3" the second '<' is left unread, and ExprCompile then
    // reports it as an error.
    if (tok_ == '=' || tok_ == 'N' || tok_ == '<' || tok_ == '>' || tok_ == 'L' || tok_ == 'G') {
        int op = AddNode(static_cast<uint8_t>(tok_));
        Next();
        int right = ParseSum();
        nodes_[op].u.kids = {static_cast<int16_t>(left), static_cast<int16_t>(right)};
        return op;
    }
    return left;
}

int Compiler::ParseSum()
{
    int left = ParseTerm();
    while (tok_ == '+' || tok_ == '-') {
        int op = AddNode(static_cast<uint8_t>(tok_));
        Next();
        int right = ParseTerm();
        nodes_[op].u.kids = {static_cast<int16_t>(left), static_cast<int16_t>(right)};
        left = op;
    }
    return left;
}

int Compiler::ParseTerm()
{
    int left = ParseUnary();
    while (tok_ == '*' || tok_ == '/' || tok_ == '%') {
        int op = AddNode(static_cast<uint8_t>(tok_));
        Next();
        int right = ParseUnary();
        nodes_[op].u.kids = {static_cast<int16_t>(left), static_cast<int16_t>(right)};
        left = op;
    }
    return left;
}

// Every sign recurses, so the guard is needed here as well: a long run of '-' would otherwise use
// up the stack without passing through ParseExpr.
int Compiler::ParseUnary()
{
    NestingGuard guard(&depth_);
    if (tok_ == '+') {
        Next();
        return ParseUnary();
    }
    if (tok_ == '-') {
        Next();
        int operand = ParseUnary();
        // Constant functions have already become 'n' nodes by now, so "-PI()" folds to a single
        // number just as "-5" does.
        if (nodes_[operand].kind == 'n') {
            nodes_[operand].u.value = -nodes_[operand].u.value;
            return operand;
        }
        // There is no node kind for negation; "-a" is stored as 0 - a.
        int sub = AddNode('-');
        int zero = AddNode('n');
        nodes_[zero].u.value = 0.0;
        nodes_[sub].u.kids = {static_cast<int16_t>(zero), static_cast<int16_t>(operand)};
        return sub;
    }
    return ParsePrimary();
}

int Compiler::ParsePrimary()
{
    switch (tok_) {
    case kNumber: {
        int n = AddNode('n');
        nodes_[n].u.value = value_;
        Next();
        return n;
    }
    // A '*' where an operand is expected is the unbounded value. ParseTerm takes the one between
    // operands, so "2 * *" multiplies 2 by 1e20.
    case '*': {
        int n = AddNode('n');
        nodes_[n].u.value = kUnbounded;
        Next();
        return n;
    }
    case kCurrent: {
        int n = AddNode('v');
        Next();
        return n;
    }
    case '(': {
        Next();
        int inner = ParseExpr();
        if (tok_ != ')')
            throw SyntaxError{};
        Next();
        return inner;
    }
    // The name is copied before Next overwrites text_. Only a following "(" makes it a function:
    // "PI()" is the constant, while "PI" alone is a field name left to the resolver.
    case kName: {
        std::string name = text_;
        Next();
        if (tok_ == '(')
            return ParseCall(name);
        int n = AddNode('f');
        nodes_[n].u.name = DupString(name.c_str());
        return n;
    }
    default:
        throw SyntaxError{};
    }
}

int Compiler::ParseCall(const std::string& name)
{
    int call = AddNode('F');
    bool found = false;
    // The function must be registered before the text is compiled. An unknown name fails while "("
    // is the current token, so the error position is that parenthesis.
    int entryIndex = FindFunctionIndex(name.c_str(), &found);
    if (!found)
        throw SyntaxError{};
    const ExprFuncEntry entry = g_functions[entryIndex];

    struct Arg {
        int node;         // -1 for a text argument
        std::string text; // the text argument, "#" included
    };
    std::vector<Arg> args;
    Next(); // past "("
    if (tok_ != ')') {
        for (;;) {
            if (static_cast<int>(args.size()) >= kMaxCallArgs)
                throw SyntaxError{};
            // A text argument must be the whole argument; a '#' text anywhere else in an
            // expression reaches ParsePrimary and is a syntax error.
            if (tok_ == kText) {
                args.push_back({-1, text_});
                Next();
                if (tok_ != ',' && tok_ != ')')
                    throw SyntaxError{};
            } else {
                args.push_back({ParseExpr(), std::string()});
            }
            if (tok_ == ',') {
                Next();
                // A comma before the closing parenthesis is accepted and adds no argument:
                // "SUM(1,2,)" has two.
                if (tok_ == ')')
                    break;
                continue;
            }
            if (tok_ == ')')
                break;
            throw SyntaxError{};
        }
    }
    Next(); // past ")"

    const int argCount = static_cast<int>(args.size()) + 1;
    // This reference may be taken only now: parsing the arguments appends nodes and can move the
    // vector. No node is added from here to the end of the method.
    ExprNode& node = nodes_[call];
    node.argCount = argCount;
    node.argSlots = static_cast<char**>(std::calloc(argCount, sizeof(char*)));
    node.argIndex = static_cast<int32_t*>(std::calloc(argCount, sizeof(int32_t)));
    if (!node.argSlots || !node.argIndex)
        std::abort();
    bool anyExpression = false;
    for (int i = 1; i < argCount; ++i) {
        const Arg& a = args[i - 1];
        if (a.node < 0) {
            node.argSlots[i] = DupString(a.text.c_str());
            node.argIndex[i] = -1;
        } else {
            node.argSlots[i] = DupString("        "); // 8 bytes for the value
            node.argIndex[i] = a.node;
            anyExpression = true;
        }
    }
    // Slot 0 belongs to the function's name, so its index is free to tell GenericCall whether
    // there is anything to evaluate.
    node.argIndex[0] = anyExpression ? 0 : -1;
    node.argSlots[0] = DupString(name.c_str());

    // The count is checked after the slots are filled; the node owns them by then, so the
    // Compiler's destructor frees them when this throws.
    if (argCount - 1 < entry.minArgs || argCount - 1 > entry.maxArgs)
        throw SyntaxError{};

    // The function is called with no argument arrays at all, so a constant function must not touch
    // them. Its value is fixed in this compiled form, and registering the name again later does
    // not change it.
    if (entry.constant) {
        double result = 0.0;
        (void)entry.function(&result, 0, nullptr, nullptr, nullptr);
        ExprFreeNodeParts(&node);
        node.kind = 'n';
        node.u.value = result;
    } else {
        node.u.function = entry.function;
    }
    return call;
}

} // namespace

// Frees what a node owns but not the node. The union u holds a string only in an 'f' node, hence
// the test of the kind. The pointers are cleared, so a second call on the same node does nothing.
void ExprFreeNodeParts(ExprNode* node)
{
    if (node->kind == 'f') {
        std::free(node->u.name);
        node->u.name = nullptr;
    }
    if (node->argSlots) {
        for (int i = 0; i < node->argCount; ++i)
            std::free(node->argSlots[i]);
        std::free(node->argSlots);
    }
    std::free(node->argIndex);
    node->argSlots = nullptr;
    node->argIndex = nullptr;
    node->argCount = 0;
}

CompiledExpr* ExprCompile(const char* text, const char** errorPos)
{
    const char* dummy = nullptr;
    if (!errorPos)
        errorPos = &dummy;
    *errorPos = nullptr;
    // A null text gives a null result with no error position, so callers cannot take a null
    // *errorPos as proof of success. An empty text is a syntax error at its start.
    if (!text)
        return nullptr;
    // Declared outside the try block because the handler still asks it for the position of the
    // offending token.
    Compiler compiler(text);
    int root;
    try {
        compiler.Next();
        root = compiler.ParseExpr();
    } catch (const SyntaxError&) {
        *errorPos = compiler.TokStart();
        return nullptr;
    }
    // The grammar stops at the first token it cannot use, so anything left over is an error. For
    // "1 < 2 < 3" the position is the second '<'.
    if (compiler.Token() != kEnd) {
        *errorPos = compiler.Pos() > text ? compiler.Pos() - 1 : text;
        return nullptr;
    }
    // From here the strings belong to these nodes. The memcpy below passes them on to the block,
    // and the vector frees just its own array, since ExprNode has its parts released by explicit
    // calls.
    std::vector<ExprNode> nodes = compiler.TakeNodes();
    // Header and nodes in one block; the node array starts at an aligned offset.
    const size_t header = (sizeof(CompiledExpr) + alignof(ExprNode) - 1) / alignof(ExprNode) * alignof(ExprNode);
    auto* block = static_cast<unsigned char*>(std::malloc(header + sizeof(ExprNode) * (nodes.size() + 1)));
    if (!block)
        std::abort();
    auto* expr = reinterpret_cast<CompiledExpr*>(block);
    expr->root = static_cast<uint16_t>(root);
    expr->count = static_cast<uint16_t>(nodes.size());
    expr->nodes = reinterpret_cast<ExprNode*>(block + header);
    std::memcpy(static_cast<void*>(expr->nodes), nodes.data(), sizeof(ExprNode) * nodes.size());
    std::memset(static_cast<void*>(expr->nodes + nodes.size()), 0, sizeof(ExprNode));
    return expr;
}

void ExprFree(CompiledExpr* expr)
{
    if (!expr)
        return;
    for (int i = 0; i < expr->count; ++i)
        ExprFreeNodeParts(&expr->nodes[i]);
    std::free(expr);
}

int ExprIsCondition(const CompiledExpr* expr)
{
    if (!expr)
        return 0;
    switch (expr->nodes[expr->root].kind) {
    case '=':
    case 'N':
    case '<':
    case '>':
    case 'L':
    case 'G':
    case '&':
    case '|':
    case '^':
        return 1;
    default:
        return 0;
    }
}

// A name of 64 characters or more is reported and left out without stopping the process. Forms
// that are already compiled keep the function pointer they were built with when a name is
// registered again.
void RegisterFunc(const char* name, ExprFunction function, int minArgs, int maxArgs, const char* usage)
{
    if (std::strlen(name) >= sizeof g_functions[0].name) {
        std::fprintf(stderr, "RegisterFunc: function name \"%s\" is longer than 63 characters.\n", name);
        return;
    }
    bool found = false;
    int at = FindFunctionIndex(name, &found);
    if (!found) {
        if (g_functionCount >= kMaxFunctions) {
            std::fprintf(stderr, "RegisterFunc: out of available functions.\n");
            std::abort();
        }
        // The entries from the insertion point on move up by one, which keeps the table sorted;
        // the test above guarantees room for the last one.
        std::memmove(&g_functions[at + 1], &g_functions[at], sizeof(ExprFuncEntry) * (g_functionCount - at));
        ++g_functionCount;
        std::memset(&g_functions[at], 0, sizeof(ExprFuncEntry));
        std::snprintf(g_functions[at].name, sizeof g_functions[at].name, "%s", name);
    }
    ExprFuncEntry& e = g_functions[at];
    e.function = function;
    e.minArgs = minArgs;
    e.maxArgs = maxArgs;
    e.constant = 0;
    std::snprintf(e.usage, sizeof e.usage, "%s", usage ? usage : "");
}

void RegisterConstantFunc(const char* name, ExprFunction function, const char* usage)
{
    RegisterFunc(name, function, 0, 0, usage);
    bool found = false;
    int at = FindFunctionIndex(name, &found);
    // RegisterFunc clears the mark, so it is set afterwards. A null function is not marked,
    // because ParseCall would call it during compilation. A name refused for its length is not
    // found here.
    if (found && function)
        g_functions[at].constant = 1;
}

// Read while a text is being compiled; changing it has no effect on existing compiled forms.
void SetExprTokenizerFlag(int flag)
{
    g_tokenizerFlag = flag;
}

int ExprFuncCount()
{
    return g_functionCount;
}

// Out of range gives null. The pointer leads into the sorted table, so after a new name is
// registered it may show another function.
const ExprFuncEntry* ExprFuncAt(int index)
{
    return index >= 0 && index < g_functionCount ? &g_functions[index] : nullptr;
}

const ExprFuncEntry* ExprFindFunc(const char* name)
{
    bool found = false;
    int at = FindFunctionIndex(name, &found);
    return found ? &g_functions[at] : nullptr;
}
