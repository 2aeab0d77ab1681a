// tav::RootState and its child states: the Root package ("configRules" with nested "page" and
// "parameter" elements). At the end of the document the parameters go into ConnectorParameters
// and the line builder's precision, and the model's "addroot" and "usrmessage" lines are written.
#pragma once

#include "foundation/xml/xmlimportstate.h"

#include <cstdint>
#include <map>
#include <ostream>
#include <string>

// Reads the text as strtoul does with automatic base and requires the whole text to be consumed
// and the value to fit 32 bits; else throws "Value not a valid unsigned int: <text>".
std::uint32_t ParseUnsigned(const std::string& text);

namespace tav {

using ParameterMap = std::map<std::string, std::string>;

class RootState : public XmlImportState {
public:
    explicit RootState(std::ostream& out, ParameterMap parameters = {}, std::string baseCurrency = {},
                       std::string currencyModel = "False");

    void OnStartElement() override;
    void OnEndElement() override;

    // The end-of-document work, callable on its own for a parameter map built elsewhere.
    void ApplyParameters();

private:
    std::ostream& mOut;
    ParameterMap parameters;
    std::string baseCurrency;
    std::string currencyModel;
};

// A "page" groups parameters and may hold further pages; the grouping carries no meaning.
class PageState : public XmlImportState {
public:
    explicit PageState(ParameterMap* pParameters);
    void OnStartElement() override;

private:
    ParameterMap* mpParameters;
};

// One "parameter"; a non-empty value is stored under its name unless the name is already there.
class ParameterState : public XmlImportState {
public:
    ParameterState(ParameterMap* pParameters, std::string name);
    void OnEndElement() override;

private:
    ParameterMap* mpParameters;
    std::string name;
};

}  // namespace tav
