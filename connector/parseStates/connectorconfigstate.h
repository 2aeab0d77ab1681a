// tav::ConnectorConfigState: reads "TavConnectorConfig.xml", whose "vopr-imp-map" and
// "xml-publish-map" elements tell the translator each package's input and output files.
#pragma once

#include "foundation/xml/xmlimportstate.h"

namespace tav {

class Translator;

class ConnectorConfigState : public XmlImportState {
public:
    explicit ConnectorConfigState(Translator* pTranslator);
    // Entries are recognised by name at any depth; their attributes carry all the data.
    void OnStartElement() override;

private:
    Translator* mpTranslator;
};

}  // namespace tav
