// The key texts of the KPI records: fields of an Integration ID ('^'-separated) and the two parts of
// an organization, item or customer key (':'-separated).
#pragma once

#include <string>

namespace scen {

// Field n of text between separators (n = 0 the part before the first one); empty for n below 0,
// when the text has fewer separators, or when the separator found is the text's last character.
std::string GetKeyField(std::string text, int n, const std::string& separator);
inline std::string KeyField0(std::string text) { return GetKeyField(std::move(text), 0, "^"); }
inline std::string KeyField1(std::string text) { return GetKeyField(std::move(text), 1, "^"); }
inline std::string KeyField2(std::string text) { return GetKeyField(std::move(text), 2, "^"); }
inline std::string KeyField3(std::string text) { return GetKeyField(std::move(text), 3, "^"); }
inline std::string KeyField4(std::string text) { return GetKeyField(std::move(text), 4, "^"); }
inline std::string KeyField5(std::string text) { return GetKeyField(std::move(text), 5, "^"); }
inline std::string KeyPart0(std::string text) { return GetKeyField(std::move(text), 0, ":"); }
inline std::string KeyPart1(std::string text) { return GetKeyField(std::move(text), 1, ":"); }

// Field n of an owner's Integration ID; empty when the owner has none (null).
inline std::string IntegrationIdField(const char* integrationId, int n) {
    return integrationId != nullptr ? GetKeyField(integrationId, n, "^") : std::string();
}
// A key cut before its second ':' (only its first two parts stay); a key without one stays whole.
std::string FirstTwoKeyParts(const std::string& key);

}  // namespace scen
