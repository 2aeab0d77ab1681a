// The ItemUOM package states: the units in which items may also be counted, with the factor to each;
// at the end of the document one "addUom" per unit the model does not know yet and one
// "addUomToCommodity" per conversion, factors unchanged or, with "uomConvertReverse", inverted.
#pragma once

#include "connector/parseStates/records.h"
#include "foundation/xml/xmlimportstate.h"

#include <map>
#include <ostream>
#include <set>
#include <string>

namespace tav {

class ItemUOMState : public XmlImportState {
public:
    // The option "uomConvertReverse" with a boolean word sets the reversal; anything else leaves
    // the factors as written.
    ItemUOMState(std::ostream& out, const std::map<std::string, std::string>& knownUnits,
                 const NameHandler& nameHandler, const XmlAttributeList& options);
    void OnStartElement() override;
    // At the end of "vopr-extract": the new units, then the conversions in item code order.
    void OnEndElement() override;

    // A unit the model does not define yet is remembered once.
    void AddUnit(const std::string& unit);
    void AddConversion(const ItemUOM& conversion) { conversions.emplace(conversion.ItemCode(), conversion); }
    bool ReverseFactors() const { return reverseFactors; }

private:
    std::ostream& mOut;
    std::multimap<std::string, ItemUOM> conversions;
    std::set<std::string> newUnits;
    const std::map<std::string, std::string>& mKnownUnits;
    const NameHandler& mNameHandler;
    bool reverseFactors = false;
};

class ItemUOMListState : public XmlImportState {
public:
    explicit ItemUOMListState(ItemUOMState* pTop);
    void OnStartElement() override;

private:
    ItemUOMState* mpTop;
};

// One "itemUom"; its end tag stores the conversion.
class ItemUOMEachState : public XmlImportState {
public:
    explicit ItemUOMEachState(ItemUOMState* pTop);
    void OnEndElement() override;

private:
    ItemUOM conversion;
    ItemUOMState* mpTop;
    bool reverseFactors;
    // A reversed factor of 0 has no inverse: the conversion is left out.
    bool zeroFactor = false;
    // Without a "factor" element the factor text stays empty, which tav_ui reads as 0.
    bool factorGiven = false;
};

}  // namespace tav
