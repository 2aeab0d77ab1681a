// The process-wide log takes its file from QORBLOGDIR on first use and filters level-2 traces.
#include "foundation/util/connectorlog.h"
#include "scratchdir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Points the process-wide log at a scratch folder, writes through the static calls and compares
// the whole file each time. The variable must be set before the first Trace, because the file is
// chosen on first use.
TEST(ConnectorLogInstanceTest, TraceLandsInQorbLogDir)
{
    ScratchDir dir;
    ::setenv("QORBLOGDIR", dir.Dir().c_str(), 1);
    ConnectorLog::Trace(1, "TavFlow::Execute called");
    ConnectorLog::Trace(2, "filtered detail");
    ConnectorLog::Error(1, "an error");
    EXPECT_EQ(ScratchDir::ReadAll(dir.File("integration.log")),
              "Trace(1): TavFlow::Execute called\nError(1): an error\n");
    // Instance() is the log behind the static calls, so the raised threshold applies to the next
    // Trace; the detail filtered earlier does not reappear.
    ConnectorLog::Instance().SetMessageLevel(ConnectorLog::TraceType, 2);
    ConnectorLog::Trace(2, "now written");
    EXPECT_EQ(ScratchDir::ReadAll(dir.File("integration.log")),
              "Trace(1): TavFlow::Execute called\nError(1): an error\nTrace(2): now written\n");
}

}  // namespace
