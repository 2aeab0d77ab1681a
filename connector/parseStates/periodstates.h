// The period package states: the model parameters (planned period count, period size type,
// snapshot date) and the period starts, written as "addperiod" lines and one "addroot" line with
// the horizon's end, and kept in the translator's period horizon for the later steps.
#pragma once

#include "connector/parseStates/bucketdata.h"
#include "connector/parseStates/periodhorizon.h"
#include "foundation/xml/xmlimportstate.h"

#include <cstdint>
#include <ostream>
#include <string>

namespace tav {

class PeriodState : public XmlImportState {
public:
    PeriodState(std::ostream& out, PeriodHorizon* pHorizon, std::string* pSnapshotDate);
    void OnStartElement() override;

private:
    std::ostream& mOut;
    PeriodHorizon* mpHorizon;
    std::string* mpSnapshotDate;
};

class ModelParametersListState : public XmlImportState {
public:
    ModelParametersListState(std::ostream& out, PeriodHorizon* pHorizon, std::string* pSnapshotDate);
    void OnStartElement() override;

private:
    std::ostream& mOut;
    PeriodHorizon* mpHorizon;
    std::string* mpSnapshotDate;
};

class ModelParametersState : public XmlImportState {
public:
    ModelParametersState(std::ostream& out, PeriodHorizon* pHorizon, std::string* pSnapshotDate);
    void OnStartElement() override;
    void OnEndElement() override;

private:
    std::ostream& mOut;
    PeriodHorizon* mpHorizon;
    std::string* mpSnapshotDate;
};

class PeriodListState : public XmlImportState {
public:
    PeriodListState(std::ostream& out, PeriodHorizon* pHorizon);
    void OnEndElement() override;

private:
    std::ostream& mOut;
    PeriodHorizon* mpHorizon;
    BucketData bucket;
    std::uint32_t periodCount = 0;
};

}  // namespace tav
