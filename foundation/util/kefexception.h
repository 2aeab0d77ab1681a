// The connector's one exception type and the REQUIRE/ENSURE invariant checks.
// Failures travel as KefException values up to the Tcl command; a broken invariant ends the process.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

class KefException : public std::exception {
public:
    static constexpr std::uint32_t kNoLine = 0xFFFFFFFFu;

    explicit KefException(const char* message, std::uint32_t line = kNoLine, const char* file = "<unknown>");
    explicit KefException(const std::string& message, std::uint32_t line = kNoLine,
                          const std::string& file = "<unknown>");
    ~KefException() override;

    const char* what() const noexcept override { return fullText.c_str(); }
    const std::string& Message() const { return message; }
    std::uint32_t Line() const { return line; }
    const std::string& File() const { return file; }

private:
    std::string message;
    std::uint32_t line;
    std::string file;
    std::string fullText;
};

// Writes the assertion report and "File: <file> Line: <line>" to standard error, then aborts:
// no unwinding, no exit handlers.
[[noreturn]] void KefAssertionFailed(const char* report, const char* file, unsigned line);

// Active in every build.
#define REQUIRE(expr)                                                                    \
    ((expr) ? (void)0                                                                    \
            : KefAssertionFailed("\nASSERTION FAILED\nREQUIRE(" #expr ")", __FILE__, __LINE__))
#define ENSURE(expr)                                                                     \
    ((expr) ? (void)0                                                                    \
            : KefAssertionFailed("\nASSERTION FAILED\nENSURE(" #expr ")", __FILE__, __LINE__))
