// The pattern cache of a find: per criterion position, the compiled masks of a keyword clause and
// the last compiled text criterion and numeric criterion (a text seen again is not compiled again).
#pragma once

#include <QtCore/QRegularExpression>

#include <string>
#include <vector>

struct CompiledExpr;

struct PatternSlot {
    bool keywordFilled = false;
    std::vector<QRegularExpression> keywordPatterns;
    bool textFilled = false;
    std::string textKey;
    std::vector<QRegularExpression> textPatterns;
    std::string exprKey;
    CompiledExpr* expr = nullptr;
};

struct PatternCache {
    std::vector<PatternSlot> entries;
    explicit PatternCache(size_t positions) : entries(positions) {}
    ~PatternCache();
    PatternCache(const PatternCache&) = delete;
    PatternCache& operator=(const PatternCache&) = delete;
    // The slot of a position, grown on demand; null for a negative position.
    PatternSlot* at(int position);
};
