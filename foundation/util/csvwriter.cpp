// CSV line building and the checked opening of text output files.
#include "foundation/util/csvwriter.h"

#include "foundation/util/kefexception.h"

void CsvWriter::AddString(std::ostream&, std::string& line, const std::string& text)
{
    // A double quote inside the field is doubled, as CSV readers expect; left single, it would end
    // the field early and shift every later field of the line.
    line += '"';
    std::size_t start = 0;
    for (std::size_t quote = text.find('"'); quote != std::string::npos; quote = text.find('"', start)) {
        line.append(text, start, quote + 1 - start);
        line += '"';
        start = quote + 1;
    }
    line.append(text, start, std::string::npos);
    line += "\",";
}

void CsvWriter::AddUnsigned(std::ostream& stream, std::string& line, std::uint32_t value)
{
    AddString(stream, line, std::to_string(value));
}

void CsvWriter::AddInt(std::ostream& stream, std::string& line, std::int32_t value)
{
    AddString(stream, line, std::to_string(value));
}

void CsvWriter::WriteLine(std::ostream& stream, const std::string& line)
{
    stream << line << std::endl;
}

void OpenFileForWriting(std::ofstream& stream, const std::string& path)
{
    if (stream.is_open())
        stream.close();
    stream.clear();
    stream.open(path, std::ios::out | std::ios::trunc);
    if (!stream.is_open())
        throw KefException("Failed to open file " + path + " for writing");
}
