// SmartXmlWriter::convert: the smart output lines read whole, the header elements, the field names
// and one tuple per data row (duplicate rows with an empty sixth field written once).
#include "publish/smartxml.h"

#include "console/outputfile.h"
#include "console/version.h"
#include "foundation/util/xmlchars.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <cstdio>
#include <set>
#include <vector>

namespace {

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

std::vector<std::string> SplitAt(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        pieces.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return pieces;
        start = at + 1;
    }
}

// Words as script command lines split them (blanks, tabs and commas separate; double quote,
// single quote and backquote group), except that a quote never closed runs to the end of the line.
std::vector<std::string> SplitWords(const std::string& text)
{
    std::vector<std::string> words;
    size_t i = 0;
    auto separator = [](char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n'; };
    while (i < text.size()) {
        while (i < text.size() && separator(text[i]))
            ++i;
        if (i >= text.size())
            break;
        const char c = text[i];
        if (c == '"' || c == '\'' || c == '`') {
            const size_t close = text.find(c, i + 1);
            words.push_back(text.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1));
            i = close == std::string::npos ? text.size() : close + 1;
            continue;
        }
        const size_t start = i;
        while (i < text.size() && !separator(text[i]))
            ++i;
        words.push_back(text.substr(start, i - start));
    }
    return words;
}

// Reads one whole line (without its line end); false at the end of the file.
bool ReadLine(FILE* file, std::string& line)
{
    line.clear();
    int c;
    bool any = false;
    while ((c = std::fgetc(file)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        line += static_cast<char>(c);
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return any;
}

struct InputFile {
    FILE* in = nullptr;
    ~InputFile()
    {
        if (in)
            std::fclose(in);
    }
};

} // namespace

std::string EscapeXmlText(const std::string& text)
{
    // Bytes that are no UTF-8 (a name from a file in another encoding) and control characters
    // have no place in an XML 1.0 document, not even as references: each becomes U+FFFD, so the
    // document stays readable and every other character keeps its place.
    const std::string clean = ReplaceNonXmlCharacters(text);
    std::string out;
    out.reserve(clean.size());
    for (const char c : clean) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

SmartXmlWriter::SmartXmlWriter()
{
    const VersionInformationObject version;
    rootTag_ = "<tav-smart version=\"" + EscapeXmlText(version.version().toStdString()) + "\">";
}

bool SmartXmlWriter::convert(const QString& inputPath, const QString& outputPath)
{
    writeFailure_.clear();
    const QByteArray inName = inputPath.toLocal8Bit();
    const QByteArray outName = outputPath.toLocal8Bit();
    // The document appears whole or not at all: a failed write leaves a former file as it was.
    OutputFile output(outName.toStdString());
    const bool opened = !outName.isEmpty() && output.open();
    InputFile files;
    files.in = inName.isEmpty() ? nullptr : std::fopen(inName.constData(), "rb");
    if (!files.in)
        std::fprintf(stderr, "Error: Cannot find input file \"%s\".\n", inName.constData());
    if (!opened) {
        std::fprintf(stderr, "Error: Invalid output file path \"%s\".\n", outName.constData());
        // A document that cannot be made is a write that failed: the callers tell the system's reason.
        writeFailure_ = output.reason();
    }
    if (!files.in || !opened)
        return false;
    FILE* out = output.stream();
    std::fprintf(out, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n%s\n", rootTag_.c_str());

    std::string line;
    int lineNumber = 0;
    size_t fieldCount = 0;
    bool namesWritten = false, planWritten = false, dataOpen = false;
    std::set<std::string> keys;
    while (ReadLine(files.in, line)) {
        ++lineNumber;
        if (StartsWith(line, "PeriodValues:") || line.empty())
            continue;
        const bool hashLine = line[0] == '#' || StartsWith(line, "FieldTypes:");
        if (hashLine) {
            if (StartsWith(line, "# addroot")) {
                if (planWritten)
                    continue;
                planWritten = true;
                // One element per line: the connector takes element text untrimmed, so a line end
                // around a value would make an empty plan id count as set.
                const std::vector<std::string> words = SplitWords(line.substr(9));
                auto word = [&](size_t i) { return i < words.size() ? words[i] : std::string(); };
                const std::string written = word(7);
                std::string description;
                for (size_t i = 0; i < written.size(); ++i) {
                    if (written[i] == '\\' && i + 1 < written.size() && written[i + 1] == 'n') {
                        description += '\n';
                        ++i;
                    } else {
                        description += written[i];
                    }
                }
                std::fprintf(out, "<supplyPlanName>%s</supplyPlanName>\n", EscapeXmlText(word(1)).c_str());
                std::fprintf(out, "<demandPlanName>%s</demandPlanName>\n", EscapeXmlText(word(3)).c_str());
                std::fprintf(out, "<planId>%s</planId>\n", EscapeXmlText(word(5)).c_str());
                std::fprintf(out, "<description>%s</description>\n", EscapeXmlText(description).c_str());
            } else if (lineNumber == 1) {
                const size_t colon = line.find(':');
                const std::string name = colon == std::string::npos ? std::string() : line.substr(colon + 1) + "\n";
                const QDateTime now = QDateTime::currentDateTime();
                const QString stamp = now.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('T') +
                                      now.time().toString(QStringLiteral("hh:mm:ss"));
                std::fprintf(out, "<smartGraph>%s</smartGraph>\n<creationDate>%s</creationDate>\n",
                             EscapeXmlText(name).c_str(), stamp.toUtf8().constData());
            }
            continue;
        }
        if (StartsWith(line, "FieldNames:")) {
            if (namesWritten)
                continue;
            namesWritten = true;
            const std::vector<std::string> names = SplitAt(line.substr(11), '\t');
            fieldCount = names.size() - 1;
            std::fprintf(out, "<numberOfFields>%zu</numberOfFields>\n<fieldNames>", fieldCount);
            for (size_t i = 0; i < fieldCount; ++i)
                std::fprintf(out, "<f%zu name=\"%s\"/>\n", i + 1, EscapeXmlText(names[i]).c_str());
            std::fprintf(out, "</fieldNames>\n");
            continue;
        }
        // A data row: its values before the tab and "###" of its model command.
        const size_t command = line.find("\t###");
        const std::vector<std::string> fields = SplitAt(line.substr(0, command), '\t');
        if (fields.size() != fieldCount) {
            // A document cut at this row is no document: it is not put in place (a former file
            // stays as it was), and the callers tell why.
            std::fprintf(stderr, "Error: Data does not match fields\n");
            output.discard();
            writeFailure_ = "Data does not match fields";
            return false;
        }
        if (fields.size() >= 6 && fields[5] == "\"\"") {
            const std::string key = fields[1] + "|" + fields[2] + "|" + fields[3] + "|" + fields[4];
            if (!keys.insert(key).second)
                continue;
        }
        if (!dataOpen) {
            std::fprintf(out, "<smartData>\n");
            dataOpen = true;
        }
        std::fprintf(out, "<tuple>\n");
        for (size_t i = 0; i < fields.size(); ++i) {
            const std::string value = fields[i] == "\"\"" ? std::string() : EscapeXmlText(fields[i]);
            std::fprintf(out, "<f%zu>%s</f%zu>\n", i + 1, value.c_str(), i + 1);
        }
        std::fprintf(out, "</tuple>\n");
    }
    if (!dataOpen) {
        // Only one set of field elements: a file with names but no rows keeps its names.
        if (!namesWritten)
            std::fprintf(out, "<numberOfFields>0</numberOfFields>\n<fieldNames></fieldNames>\n");
        std::fprintf(out, "<smartData>");
    }
    std::fprintf(out, "</smartData>\n</tav-smart>");
    if (output.commit())
        return true;
    writeFailure_ = output.reason();
    return false;
}
