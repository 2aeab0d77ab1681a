// ParseDEMessage and the path of an import line: a name is taken only when it stays inside the
// temporary folder, since the handler reads the file and then deletes it.
#include "console/demessage.h"

#include "console/paths.h"

DEMessage ParseDEMessage(std::string_view line)
{
    DEMessage message;
    if (line.size() < 2 || line[0] != 'D' || line[1] != 'E')
        return message;
    if (line.size() < 3 || line[2] != 'I') {
        message.kind = DEMessageKind::Unknown;
        return message;
    }
    message.name.assign(line.substr(3));
    message.kind = IsPlainTempFileName(message.name) ? DEMessageKind::Import : DEMessageKind::RefusedName;
    return message;
}

bool IsPlainTempFileName(std::string_view name)
{
    return !name.empty() && name != "." && name.find('/') == std::string_view::npos &&
           name.find("..") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::string DEFilePathFromMessage(std::string_view line)
{
    const DEMessage message = ParseDEMessage(line);
    if (message.kind != DEMessageKind::Import)
        return {};
    return GetTempFileFolder() + message.name;
}
