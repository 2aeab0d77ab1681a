// The CurrencyForecast package: the chosen currency forecast's conversion values, one per currency
// and planning period, become "addcurrency" lines with the rate against the base currency.
#pragma once

#include "connector/parseStates/periodhorizon.h"
#include "foundation/xml/xmlimportstate.h"

#include <cstdint>
#include <list>
#include <ostream>
#include <string>
#include <vector>

namespace tav {

// The currency being read, and the stored copies.
struct CurrencyRecord {
    std::string currencyCode;
    std::string currencyName;
    std::vector<std::string> startDates;  // YYYY-MM-DD, document order
    std::vector<std::string> endDates;    // only counted
    std::vector<double> conversions;

    void ClearBuckets()
    {
        startDates.clear();
        endDates.clear();
        conversions.clear();
    }
    void Clear()
    {
        ClearBuckets();
        currencyCode.clear();
        currencyName.clear();
    }
};

class CurrencyState : public XmlImportState {
public:
    // Throws when either parameter is empty; the horizon's period count is taken now.
    CurrencyState(std::ostream& out, const PeriodHorizon& periodHorizon, const std::string& currencyForecast,
                  const std::string& baseCurrency);
    void OnStartElement() override;
    void OnEndElement() override;
    void WriteCurrencies();

private:
    [[noreturn]] static void Fail(const std::string& message);

    std::ostream& mOut;
    const std::string& mCurrencyForecast;
    const std::string& mBaseCurrency;
    bool forecastFound = false;
    bool baseCurrencyFound = false;
    bool forecastDone = false;
    std::string currencyForecastName;
    CurrencyRecord currentCurrency;
    std::vector<double> baseRates;
    std::uint32_t horizonSize = 0;
    std::list<CurrencyRecord> currencies;
};

// "bucketList" of a currency: start and end date and conversion value per period.
class ConversionBucketState : public XmlImportState {
public:
    explicit ConversionBucketState(CurrencyRecord* pCurrency);
    void OnStartElement() override;
    void OnEndElement() override;

private:
    CurrencyRecord* mpCurrency;
};

}  // namespace tav
