// Set-up shared by the command-file tests: the class and field tables, the tear-down of a model
// made by CreateRootObject, the words of a line, loading a command file, and the text of a file a
// writer produced.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "kernel/create.h"
#include "kernel/fields.h"
#include "kernel/ls.h"
#include "kernel/sets.h"
#include "kernel/validate.h"
#include "symfile/filemanager.h"
#include "symfile/symimport.h"
#include "symfile/symreader.h"

namespace symtest {

// The class table and the standard field tables, as the engine start-up builds them.
inline void InitModelTables() {
    LSInit(SysDescList, std::malloc, std::free, std::malloc, std::realloc, std::free);
    SetCurrentFieldTables(SEInit(FieldClassMap));
    ValidateHooks().isImportingFile = IsImportingFile;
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

// The words of a line built from a text list, writable as the reader's are.
struct WordLine {
    std::vector<std::string> storage;
    std::vector<char*> words;
    explicit WordLine(std::vector<std::string> w) : storage(std::move(w)) {
        for (auto& s : storage) words.push_back(s.data());
    }
    int count() const { return static_cast<int>(words.size()); }
    char** data() { return words.data(); }
};

// Loads the command file into root through the reader; a load that stops fails the test.
inline void LoadModelFile(Root* root, const std::string& path) {
    auto manager = CreateLoadFileManager(path.c_str());
    ASSERT_TRUE(SymLoadFile(root, path.c_str(), manager.get()));
}

// Writes text as the command file "model.sym" of dir and gives its path.
inline std::string WriteModelText(const std::filesystem::path& dir, const std::string& text) {
    const std::filesystem::path path = dir / "model.sym";
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

}  // namespace symtest
