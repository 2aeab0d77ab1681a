// The solution XML writer: turns the smart output text of report queries into the "tav-smart"
// document the connector reads, in one pass, line by line. Names and values are escaped; lines are
// read whole and rows may hold any number of fields.
#pragma once

#include <QtCore/QString>

#include <string>

class SmartXmlWriter {
public:
    SmartXmlWriter();
    // True when the XML file was completed. The file is put in place only when it was written whole:
    // after a failed write, an output file that cannot be made or a row whose field count differs
    // from the field names ("Error: Data does not match fields" on standard error), a former file
    // stays as it was and writeFailure() names the reason (the system's, or "Data does not match
    // fields"); it is empty when the input could not be read.
    bool convert(const QString& inputPath, const QString& outputPath);
    const std::string& rootTag() const { return rootTag_; }
    const std::string& writeFailure() const { return writeFailure_; }

private:
    std::string rootTag_;
    std::string writeFailure_;
};

// "&", "<", ">" and '"' as entity references; bytes that are no UTF-8 and control characters
// (other than tab and line ends) as U+FFFD.
std::string EscapeXmlText(const std::string& text);
