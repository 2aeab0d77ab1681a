// The command file's tag table at start-up: the table check and the lookup of a tag id by its text.
#include "kernel/tagtable.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

namespace {

// Tag ids ordered by text, ties by id, so a text that several ids share finds its lowest id first.
struct TagIndex {
    std::array<uint16_t, SS_TAG_COUNT - 1> ids{};  // every id but 0 ("NULL", not a tag)
    TagIndex() {
        for (int i = 1; i < SS_TAG_COUNT; ++i) ids[i - 1] = static_cast<uint16_t>(i);
        std::stable_sort(ids.begin(), ids.end(), [](uint16_t a, uint16_t b) {
            return std::string_view(SSTagNames[a]) < std::string_view(SSTagNames[b]);
        });
    }
};

const TagIndex& Index() {
    static const TagIndex index;
    return index;
}

constexpr std::string_view kAlwaysAccepted[] = {
    "<defaultReportsPath>", "<periodSize>",   "<appServerURL>",    "<demandSeries>",  "<safetyStockSeries>",
    "<solvedScenario>",     "<localPublish>", "<publishDefinedUOM>", "<showProfit>",  "<updatePerImport>",
    "<useRACForRevenue>",   "<skipVerification>", "<horizonEndDate>", "<unit>",       "<volumeunit>",
    "<launchDEset>",        "<riskCostChanged>",
};

}  // namespace

int SSCheckTagTable(const char* const* table, int count, std::string* message) {
    for (int id = 0; id < count; ++id) {
        if (table[id] != nullptr) continue;
        if (message != nullptr) {
            const char* previous = id > 0 && table[id - 1] != nullptr ? table[id - 1] : "";
            *message = "SSDataInit: tag " + std::to_string(id) + " not named (previous tag=\"" + previous + "\")";
        }
        return id;
    }
    return -1;
}

void SSDataInit() {
    std::string message;
    if (SSCheckTagTable(SSTagNames, SS_TAG_COUNT, &message) >= 0) {
        std::fprintf(stderr, "%s\n", message.c_str());
        std::exit(255);
    }
    (void)Index();
}

int SSFindTagId(std::string_view text) {
    const auto& ids = Index().ids;
    auto it = std::lower_bound(ids.begin(), ids.end(), text,
                               [](uint16_t id, std::string_view t) { return std::string_view(SSTagNames[id]) < t; });
    if (it == ids.end() || std::string_view(SSTagNames[*it]) != text) return -1;
    return *it;
}

bool SSIsAlwaysAcceptedTag(std::string_view word) {
    return std::find(std::begin(kAlwaysAccepted), std::end(kAlwaysAccepted), word) != std::end(kAlwaysAccepted);
}
