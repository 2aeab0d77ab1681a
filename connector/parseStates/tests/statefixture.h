// Test helper: parses a fixture of testdata/connector/states (or a package given as text) with a
// given top import state and keeps the lines it wrote, the log lines and the error text of a
// failed parse.
#pragma once

#include "logcapture.h"

#include "connector/parseStates/cmdline.h"
#include "connector/parseStates/connectorparameters.h"
#include "foundation/util/kefexception.h"
#include "foundation/xml/xmlimportstate.h"
#include "foundation/xml/xmlsaxparser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

namespace statetest {

using Strings = std::vector<std::string>;

inline const std::string kStates = std::string(TAV_TESTDATA_DIR) + "/connector/states/";

inline Strings SplitLines(const std::string& text)
{
    std::istringstream in(text);
    Strings lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The nodes that lines name in set entries ("addnodetoset") and attach points ("addattach") without
// an "addnode" line of the same name among them: a model load stops at such a set entry.
inline Strings UnmadeNodes(const Strings& lines)
{
    auto quoted = [](const std::string& line) {
        Strings values;
        for (std::size_t open = line.find('"'); open != std::string::npos; open = line.find('"', open)) {
            const std::size_t close = line.find('"', open + 1);
            values.push_back(line.substr(open + 1, close - open - 1));
            open = close + 1;
        }
        return values;
    };
    auto tagged = [](const std::string& line, const std::string& tag) {
        const std::size_t at = line.find("<" + tag + "> \"");
        if (at == std::string::npos)
            return std::string();
        const std::size_t start = at + tag.size() + 4;
        return line.substr(start, line.find('"', start) - start);
    };
    std::set<std::string> made;
    for (const std::string& line : lines)
        if (line.rfind("addnode ", 0) == 0)
            made.insert(tagged(line, "name"));
    Strings unmade;
    for (const std::string& line : lines) {
        std::string named;
        if (line.rfind("addnodetoset ", 0) == 0 && quoted(line).size() >= 2)
            named = quoted(line)[1];
        else if (line.rfind("addattach ", 0) == 0)
            named = tagged(line, "node");
        if (!named.empty() && !made.count(named))
            unmade.push_back(line);
    }
    return unmade;
}

// Fresh connector parameters for every test, and the builder's precision restored afterwards.
class StateTest : public ::testing::Test {
protected:
    StateTest() { ConnectorParameters::ResetInstance(); }
    ~StateTest() override
    {
        ConnectorParameters::ResetInstance();
        CmdLineSetPrecision(savedPrecision);
    }

    // "ok" or the failure's text; lines and log are kept in either case.
    std::string Parse(const std::string& file, const std::function<XmlImportState*(std::ostream&)>& makeState)
    {
        return ParsePath(kStates + file, makeState);
    }

    // The same for a file anywhere.
    std::string ParsePath(const std::string& path, const std::function<XmlImportState*(std::ostream&)>& makeState)
    {
        std::ostringstream out;
        testlog::LogCapture capture;
        std::string result = "ok";
        try {
            XmlSaxParser parser;
            parser.Parse(path, makeState(out), 0);
        } catch (const KefException& e) {
            result = e.Message();
        }
        log = capture.Lines();
        lines = SplitLines(out.str());
        return result;
    }

    // Writes the package text to a scratch file of its own (tests run in parallel processes) and
    // parses it.
    std::string ParseText(const std::string& xml, const std::function<XmlImportState*(std::ostream&)>& makeState)
    {
        std::string path = ::testing::TempDir() + "tav_state_XXXXXX";
        const int fd = ::mkstemp(path.data());
        if (fd < 0)
            return "cannot create " + path;
        ::close(fd);
        std::ofstream(path, std::ios::binary) << xml;
        const std::string result = ParsePath(path, makeState);
        std::remove(path.c_str());
        return result;
    }

    std::uint32_t savedPrecision = CmdLinePrecision();
    Strings lines;
    Strings log;
};

}  // namespace statetest
