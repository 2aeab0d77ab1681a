// Import states for tests that record every hook call and their own deletion in a shared log.
#pragma once

#include "foundation/xml/xmlimportstate.h"

#include <map>
#include <string>
#include <vector>

struct StateLog {
    std::vector<std::string> lines;
    int alive = 0;
};

// A state named label that pushes a child state for each element listed in children.
class RecordingState : public XmlImportState {
public:
    RecordingState(const std::string& label, const std::string& element, StateLog& log,
                   std::map<std::string, std::string> children = {})
        : XmlImportState(element), label(label), log(log), children(std::move(children))
    {
        ++log.alive;
    }
    ~RecordingState() override
    {
        log.lines.push_back(label + " deleted");
        --log.alive;
    }

    void OnStartElement() override
    {
        log.lines.push_back(label + " start " + CurrentElement());
        for (const auto& [element, childLabel] : children) {
            if (IsElement(element)) {
                // Grandchildren follow the test's naming: "itemList" holds "item".
                std::map<std::string, std::string> grand;
                if (element == "itemList")
                    grand["item"] = "I";
                auto* child = new RecordingState(childLabel, element, log, grand);
                child->Push(mpStatePath);
            }
        }
    }
    void OnEndElement() override { log.lines.push_back(label + " end " + CurrentElement() + " text=" + Text()); }

private:
    std::string label;
    StateLog& log;
    std::map<std::string, std::string> children;
};
