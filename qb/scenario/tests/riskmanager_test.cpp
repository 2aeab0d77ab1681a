// The risk manager's run state: naming a scenario starts and ends a run, the reset restores every
// member, the series come from the current root.
#include <gtest/gtest.h>

#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/records.h"
#include "scenario/riskmanager.h"

namespace {

// A non-empty name sets the running flag and an empty one clears it. The manager is a single
// shared instance, so what one test leaves in it is seen by the next.
TEST(RiskManagerRunState, ScenarioNameStartsAndEndsARun) {
    RiskManager* risk = RiskManager::instance();
    EXPECT_EQ(risk, RiskManager::instance());
    risk->setCurrentScenario("Dry summer");
    EXPECT_TRUE(risk->scenarioRunning);
    EXPECT_EQ(risk->currentScenario, "Dry summer");
    risk->setCurrentScenario("");
    EXPECT_FALSE(risk->scenarioRunning);
    // Set by hand, since the empty name has just cleared it; otherwise the check after the reset
    // would pass without the reset doing anything.
    risk->scenarioRunning = true;
    risk->queryPeriodRange = "'Period:#1..2'";
    risk->skipScenarioCommands = true;
    risk->solvingUnplannedEvents = true;
    risk->resetRunState();
    EXPECT_FALSE(risk->scenarioRunning);
    // Stricter than isEmpty: a QString made from "" is empty but not null.
    EXPECT_TRUE(risk->currentScenario.isNull());
    EXPECT_TRUE(risk->queryPeriodRange.isNull());
    EXPECT_FALSE(risk->skipScenarioCommands);
    EXPECT_FALSE(risk->solvingUnplannedEvents);
}

TEST(RiskManagerRunState, SeriesComeFromTheCurrentRoot) {
    Root root{};
    SetCurrentModelRoot(&root);
    char demand[] = "Demand 2";
    char safety[] = "Safety Stock 1";
    char solved[] = "Run A";
    root.demandSeries = demand;
    root.safetyStockSeries = safety;
    root.solvedScenario = solved;
    RiskManager* risk = RiskManager::instance();
    EXPECT_EQ(risk->getDemandSeries(), "Demand 2");
    EXPECT_EQ(risk->getSafetyStockSeries(), "Safety Stock 1");
    EXPECT_EQ(risk->solvedScenarioName(), "Run A");
    EXPECT_STREQ(ModelDemandSeries(), "Demand 2");
    EXPECT_STREQ(ModelSafetyStockSeries(), "Safety Stock 1");
    // Changing the root shows at once in both the free function and the manager, so neither works
    // from a copy taken earlier.
    root.safetyStockSeries = nullptr;
    EXPECT_EQ(ModelSafetyStockSeries(), nullptr);
    EXPECT_TRUE(risk->getSafetyStockSeries().isEmpty());
    // The root is local to this test, so the global pointer must be cleared before it goes out of
    // scope.
    SetCurrentModelRoot(nullptr);
    EXPECT_TRUE(risk->getDemandSeries().isEmpty());
}

}  // namespace
