// The forecast package states: the details of the forecasts named by the baseDemand, demand1 and
// demand2 parameters become demand nodes (one per demand key, one bucket per period with the
// summed quantities) in the translator's demand node map, their items are marked saleable, and at
// the end of the document the demand plan name and the report groups of the model are written.
#pragma once

#include "connector/parseStates/bucketdata.h"
#include "connector/parseStates/nodes.h"
#include "connector/parseStates/records.h"
#include "foundation/xml/xmlimportstate.h"

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace tav {

using DemandNodeMap = std::map<std::string, DemandNode>;
using ReportNameMap = std::map<std::string, std::vector<std::string>>;

// Which of the three named forecasts a forecast element is.
enum ForecastSelection : std::uint32_t { kBaseDemand = 1, kDemand1 = 2, kDemand2 = 4 };

class ForecastState : public XmlImportState {
public:
    ForecastState(std::ostream& out, std::map<std::string, CommodityData>* pCommodityMap,
                  DemandNodeMap* pDemandNodeMap, const ReportNameMap* pReportNameMap);
    void OnStartElement() override;
    // At the end of "vopr-extract": the demand plan lines (or the no-match warning), then the reports.
    void OnEndElement() override;

    // "addreportgroup" for an empty report, else "addreporttogroup" with the report's file.
    void AddReportGroupLine(const std::string& group, const std::string& report);
    // The report list's alternative of the file under the storage node type; the file itself when
    // there is none, or when the alternative is empty. Static: other packages' reports use it too.
    static std::string ReportFileForStorageType(const ReportNameMap& reportNames, const std::string& reportFile);

    void SetBaseForecastFound() { baseForecastFound = true; }
    void SetDescription(const std::string& text) { description = text; }
    std::map<std::string, CommodityData>* CommodityMapPointer() const { return mpCommodityMap; }
    DemandNodeMap* DemandNodes() const { return mpDemandNodeMap; }

private:
    std::ostream& mOut;
    std::string description;
    bool baseForecastFound = false;
    std::map<std::string, CommodityData>* mpCommodityMap;
    DemandNodeMap* mpDemandNodeMap;
    const ReportNameMap* mpReportNameMap;
};

class ForecastListState : public XmlImportState {
public:
    explicit ForecastListState(ForecastState* pTop);
    void OnStartElement() override;

private:
    ForecastState* mpTop;
};

class ForecastEachState : public XmlImportState {
public:
    explicit ForecastEachState(ForecastState* pTop);
    void OnStartElement() override;
    void OnEndElement() override;

private:
    ForecastState* mpTop;
    std::uint32_t selection = 0;
};

class ForecastDetailListState : public XmlImportState {
public:
    ForecastDetailListState(ForecastState* pTop, std::uint32_t selection);
    void OnStartElement() override;

private:
    ForecastState* mpTop;
    std::uint32_t selection;
};

class ForecastDetailEachState : public XmlImportState {
public:
    ForecastDetailEachState(ForecastState* pTop, std::uint32_t selection);
    void OnStartElement() override;
    void OnEndElement() override;

private:
    ForecastState* mpTop;
    DemandNode node;
    std::uint32_t selection;
};

class ForecastDetailBucketListState : public XmlImportState {
public:
    ForecastDetailBucketListState(DemandNode* pNode, std::uint32_t selection);
    void OnStartElement() override;
    // Keeps only period and the three quantities of each bucket.
    void OnEndElement() override;

private:
    DemandNode* mpNode;
    std::uint32_t selection;
};

class ForecastDetailEachPeriodState : public XmlImportState {
public:
    ForecastDetailEachPeriodState(BucketData* pBucket, std::uint32_t selection);
    void OnEndElement() override;

private:
    BucketData* mpBucket;
    std::uint32_t selection;
};

}  // namespace tav
