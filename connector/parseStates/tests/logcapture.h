// Test helper: captures what the process-wide connector log writes (standard output, as no log
// file is configured for the tests) and splits it into lines.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace testlog {

// The log picks its file from the environment on first use; keep it on standard output.
inline const bool kEnvironmentCleared = [] {
    ::unsetenv("QORBLOGDIR");
    ::unsetenv("QORBHOME");
    return true;
}();

class LogCapture {
public:
    LogCapture() { ::testing::internal::CaptureStdout(); }
    ~LogCapture()
    {
        if (!taken)
            ::testing::internal::GetCapturedStdout();
    }
    std::vector<std::string> Lines()
    {
        taken = true;
        std::istringstream in(::testing::internal::GetCapturedStdout());
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

private:
    bool taken = false;
};

}  // namespace testlog
