// CsvWriter builds the lines of the CSV publications ("value", fields each followed by a comma);
// OpenFileForWriting opens a text output file or fails with a KefException.
#pragma once

#include <cstdint>
#include <fstream>
#include <ostream>
#include <string>

class CsvWriter {
public:
    // Fields are appended quoted, a double quote inside doubled; a line always ends with a comma
    // before the newline.
    static void AddString(std::ostream& stream, std::string& line, const std::string& text);
    static void AddUnsigned(std::ostream& stream, std::string& line, std::uint32_t value);
    static void AddInt(std::ostream& stream, std::string& line, std::int32_t value);
    static void WriteLine(std::ostream& stream, const std::string& line);
};

// Opens the stream on path for text output, replacing an existing file.
// Throws KefException "Failed to open file <path> for writing".
void OpenFileForWriting(std::ofstream& stream, const std::string& path);
