// Key fields of Integration IDs and record keys.
#include "scenario/kpikeys.h"

namespace scen {

// Steps over n separators, then cuts before the next one or at the end: field 1 of "a^b^c" starts
// at position 2, stops before position 3 and is "b".
std::string GetKeyField(std::string text, int n, const std::string& separator) {
    if (n < 0 || separator.empty()) return std::string();
    size_t position = 0;
    for (int i = 0; i < n; ++i) {
        const size_t found = text.find(separator, position);
        if (found == std::string::npos || found + separator.size() >= text.size()) return std::string();
        position = found + separator.size();
    }
    const size_t end = text.find(separator, position);
    return text.substr(position, end == std::string::npos ? std::string::npos : end - position);
}

std::string FirstTwoKeyParts(const std::string& key) {
    const size_t first = key.find(':');
    if (first == std::string::npos) return key;
    // Searches past the first ':' so that "1:20:7", with colons at 1 and 4, gives "1:20".
    const size_t second = key.find(':', first + 1);
    return second == std::string::npos ? key : key.substr(0, second);
}

}  // namespace scen
