// Shared by the fuzz targets that load and save whole models through the console's file commands.
#pragma once

#include "console/scriptcommands.h"
#include "console/shell.h"
#include "engine/startup.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzzsupport {

// The engine started once per process, without the panic save and with the console's output dropped.
inline void StartModelEngine()
{
    setenv("TAV_NO_PANIC_SAVE", "1", 1);
    InitModelEngine();
    SetConsoleOut(std::fopen("/dev/null", "w"));
}

// A file command ("symloadfile", "symsave") on one path, as the console runs it; its status.
inline int FileCommand(int id, const char* keyword, const std::string& path)
{
    std::string word = keyword, argument = path;
    char* argv[] = {word.data(), argument.data(), nullptr};
    return FExecute(id, 2, argv);
}

}  // namespace fuzzsupport
