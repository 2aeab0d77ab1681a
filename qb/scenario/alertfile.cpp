// The alerts out of the program and the configurations in and out of the model file: the alert file
// ("exportalerts"), the walk the ERP alert rows are written from, and the "addalertconfiguration"
// reader and writer.
#include "scenario/alertmanager.h"

#include "console/outputfile.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/log.h"
#include "symfile/filemanager.h"
#include "symfile/symfields.h"
#include "symfile/symline.h"
#include "symfile/symnumber.h"
#include "symfile/symsave.h"
#include "symfile/symwrite.h"
#include "kernel/tagtable.h"

namespace {

// A text value of the alert file: UTF-8 between double quotes; a double quote inside becomes a
// single quote, so the line keeps its quoting.
void PutText(std::string& line, const char* tag, const QString& value, bool undefinedWhenEmpty) {
    // With the flag set, an empty value becomes the word undefined; without it, the tag is
    // followed by an empty pair of quotes. An empty location therefore reads "undefined", while an
    // empty commodity reads "". The trailing space separates the value from the next tag.
    std::string text = value.isEmpty() && undefinedWhenEmpty ? std::string("undefined") : value.toStdString();
    for (char& c : text)
        if (c == '"') c = '\'';
    line += tag;
    line += " \"";
    line += text;
    line += "\" ";
}

// A number as printf's %g would write it in the C locale (6 significant digits).
void PutNumber(std::string& line, const char* tag, double value) {
    // The longest result at 6 digits, such as -1.23457e-308, takes 13 characters, so the buffer
    // cannot overflow and the error code needs no test. For example, 1234567 is written as
    // 1.23457e+06 and 0.1 stays 0.1.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    line += tag;
    line += ' ';
    // std::to_chars writes no terminating null, so the end of the text comes from result.ptr.
    line.append(buffer, result.ptr);
    line += ' ';
}

// Builds the whole record of one alert as a single line, in a fixed tag order, so that
// writeAlertFile can pass it on in one write.
std::string AlertLine(const AlertManager& manager, const Alert& alert) {
    std::string line;
    // Only the first character of the category name goes into the file.
    PutText(line, "<category>", manager.categoryName(alert.category()).left(1), false);
    const char* violation = alert.violationTypeName();
    PutText(line, "<violationType>", QString::fromLatin1(violation != nullptr ? violation : ""), false);
    PutText(line, "<nodeName>", alert.nodeName(), false);
    PutText(line, "<nodeType>", alert.nodeType(), false);
    PutText(line, "<commodity>", alert.commodity(), false);
    PutText(line, "<location>", alert.location(), true);
    PutText(line, "<periodName>", alert.periodName(), false);
    PutNumber(line, "<quantity>", alert.quantity());
    PutNumber(line, "<percentage>", alert.percentage());
    PutText(line, "<planningUOM>", alert.planningUOM(), false);
    // The index is written as a whole integer; PutNumber would round one of more than six digits.
    line += "<periodIndex> " + std::to_string(alert.periodIndex()) + " ";
    PutText(line, "<commodityID>", alert.commodityID(), true);
    PutText(line, "<nodeID>", alert.nodeID(), true);
    line += '\n';
    return line;
}

const char* TagValue(char* buffer, int wordCount, char** words, uint32_t tag) {
    return GetTagValue(buffer, wordCount, words, tag);
}

}  // namespace

// Returns true only once the commit has succeeded. A failed open and a failed commit both fall
// through to the same exit, which copies the file's reason if the caller passed a string for it;
// on success that string is left untouched.
bool AlertManager::writeAlertFile(const QString& fileName, std::string* reason) const {
    OutputFile file(fileName.toStdString());
    if (file.open()) {
        forEachAlert([&](const Alert& alert) { file.write(AlertLine(*this, alert)); });
        if (file.commit()) return true;
    }
    if (reason != nullptr) *reason = file.reason();
    return false;
}

// Leaves the content of a row to the callback and ends a group after each alert. Without an open
// manager or a callback it does nothing.
void AlertManager::writeAlertsCsv(SaveFileManager* manager, const AlertRowWriter& rowWriter) const {
    if (manager == nullptr || !manager->isOpen() || !rowWriter) return;
    forEachAlert([&](const Alert& alert) {
        rowWriter(alert, manager);
        manager->endGroup();
    });
}

void AlertManager::saveConfigurations(SaveFileManager* manager) const {
    if (manager == nullptr || !manager->isOpen()) return;
    // The two arrays share the category index, so their order must stay in step, or settings would
    // be saved under another category's name.
    for (int32_t c = 0; c < kAlertCategoryCount; ++c) configurations_[c].save(manager, categoryNames_[c]);
}

void AlertConfiguration::save(SaveFileManager* manager, const QString& categoryName) const {
    SymSaveAlertConfiguration(manager, categoryName, toleranceAbsolute, tolerancePercent, numberOfPeriods,
                              useAbsolute);
}

void SymSaveAlertConfiguration(SaveFileManager* manager, const QString& categoryName, double toleranceAbsolute,
                               double tolerancePercent, uint32_t numberOfPeriods, bool useAbsolute) {
    std::string line = "addalertconfiguration";
    // An empty name leaves the tag out, and SymAddAlertConfiguration then reports the line and
    // applies nothing from it.
    if (!categoryName.isEmpty()) {
        std::string name = categoryName.toStdString();
        for (char& c : name)
            if (c == '"') c = '\'';
        line += " <alertcategoryname> \"" + name + "\"";
    }
    // A tolerance of 0 or below shows every alert; the reader makes a negative one positive, which
    // would hide alerts after the load, so it is written as 0.
    const auto filterValue = [](double tolerance) { return tolerance > 0 ? tolerance : 0.0; };
    char number[kSymNumberBufferSize];
    line += " <toleranceabsolute> ";
    // A tolerance of -5 is written as 0, where unfiltered it would come back as 5; NaN also
    // becomes 0, because its comparison is false. Both tolerances are formatted into the same
    // buffer, so this one must be appended before the next is formatted.
    line += SymFormatNumber(number, filterValue(toleranceAbsolute));
    line += " <tolerancepercent> ";
    line += SymFormatNumber(number, filterValue(tolerancePercent));
    line += " <numberofperiods> " + std::to_string(numberOfPeriods);
    // Keep this exact spelling: the reader compares with "False" case-sensitively.
    line += useAbsolute ? " <useabsolute> True\n" : " <useabsolute> False\n";
    SymPuts(line.c_str(), manager);
    SymSaveProgressStep();
    manager->endGroup();
}

// Returns true on every path, so an incomplete line does not make this reader report failure. Each
// absent setting is logged by itself and the others still apply.
bool SymAddAlertConfiguration(Root*, int wordCount, char** words) {
    char value[kSymValueBufferSize];
    // Without its category the line sets nothing; it is told, and the rest of the model is read.
    if (TagValue(value, wordCount, words, Tag_alertcategoryname) == nullptr) {
        SymReportMissingTag("<alertcategoryname>");
        return true;
    }
    // The copy is needed because each later lookup reuses the value buffer, while the log messages
    // and the final category lookup still need the name.
    const std::string category = value;
    // Starts from the type's defaults, not from the category's present settings. A line that gives
    // only the percent tolerance therefore hands over defaults for the other three.
    AlertConfiguration configuration;
    const auto missing = [&](const char* what) {
        LogPrintf("Alert Configuration error - %s value missing for Alert Category \"%s\".", what, category.c_str());
    };
    // The sign is dropped, so -2.5 is taken as 2.5.
    if (TagValue(value, wordCount, words, Tag_toleranceabsolute) != nullptr)
        configuration.toleranceAbsolute = std::fabs(SymParseNumber(0, value, nullptr));
    else
        missing("absolute tolerance");
    if (TagValue(value, wordCount, words, Tag_tolerancepercent) != nullptr)
        configuration.tolerancePercent = std::fabs(SymParseNumber(0, value, nullptr));
    else
        missing("percent tolerance");
    if (TagValue(value, wordCount, words, Tag_numberofperiods) != nullptr) {
        const long periods = std::strtol(value, nullptr, 10);
        configuration.numberOfPeriods =
            periods <= 0 ? 0 : periods > static_cast<long>(UINT32_MAX) ? UINT32_MAX : static_cast<uint32_t>(periods);
    } else {
        missing("number of periods");
    }
    // Any text other than exactly "False" switches the absolute tolerance on, including "false"
    // and "0".
    if (TagValue(value, wordCount, words, Tag_useabsolute) != nullptr)
        configuration.useAbsolute = std::strcmp(value, "False") != 0;
    else
        missing("use absolute tolerance");
    AlertManager* manager = AlertManager::instance();
    manager->setConfiguration(AlertManager::categoryIndex(category.c_str()), configuration);
    CheckUnrecognizedTags(-1, wordCount, words, nullptr, 0);
    return true;
}
