/*
 * Maps the names of the current model's periods to the period and its zero-based list position, in
 * one walk at construction; later changes to the list are not seen.
 */
#include "kernel/periodnames.h"

#include <cstring>

#include "console/graphmode.h"
#include "kernel/modelroot.h"

PeriodNameIndex::PeriodNameIndex() {
    const Root* root = CurrentModelRoot();
    hasRoot_ = root != nullptr;
    if (root == nullptr) return;
    for (Period* p = root->firstPeriod; p != nullptr; p = reinterpret_cast<Period*>(p->base.base.base.next)) {
        // Of equal names the first period wins; unnamed periods still take up a position.
        if (p->name != nullptr) byName_.try_emplace(Key(p->name), Entry{count_, p});
        ++count_;
    }
}

std::string PeriodNameIndex::Key(const char* name) {
    // A negative limit compares whole names, as strncmp does with it.
    return std::string(name, strnlen(name, static_cast<size_t>(MaxStringLength)));
}

Period* PeriodNameIndex::find(const char* name) const {
    if (name == nullptr) return nullptr;
    const auto it = byName_.find(Key(name));
    return it != byName_.end() ? it->second.period : nullptr;
}

// A null name gives 0xFFFFFFFF, a missing model or empty list 0, and an unknown name the number of
// periods.
uint32_t PeriodNameIndex::position(const char* name) const {
    if (name == nullptr) return 0xFFFFFFFFu;
    if (!hasRoot_ || count_ == 0) return 0;
    const auto it = byName_.find(Key(name));
    return it != byName_.end() ? it->second.position : count_;
}
