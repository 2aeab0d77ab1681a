// Set-up shared by the command-file tests: the class and field tables, the tear-down of a model
// made by CreateRootObject, and the text of a file a writer produced.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "kernel/create.h"
#include "kernel/fields.h"
#include "kernel/ls.h"
#include "kernel/sets.h"

namespace symtest {

// The class table and the standard field tables, as the engine start-up builds them.
inline void InitModelTables() {
    LSInit(SysDescList, std::malloc, std::free, std::malloc, std::realloc, std::free);
    SetCurrentFieldTables(SEInit(FieldClassMap));
}

// Frees a model with its indexes; the caller sees to the current model.
inline void DestroyModel(Root* root) {
    DropSetIndex(root);
    DropRootIndexes(root);
    LSDeleteObjAll(LSTable(), root);
}

inline std::string ReadFileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The file's text, the file removed.
inline std::string TakeFileText(const std::filesystem::path& path) {
    std::string text = ReadFileText(path);
    std::filesystem::remove(path);
    return text;
}

}  // namespace symtest
