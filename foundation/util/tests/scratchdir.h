// A per-test scratch directory under the system temporary directory, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

// Gives a test its own folder, emptied on construction and deleted with its contents on
// destruction. The name is built from suite, test and process id, so tests running in parallel do
// not meet. Two objects in one test would share the folder, and the second would empty it. File
// only builds a path and creates nothing.
class ScratchDir {
public:
    ScratchDir()
    {
        // Null when no test is running; fixed letters then replace the names.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("kef_") + (info ? info->test_suite_name() : "t") + "_" +
                           (info ? info->name() : "x") + "_" + std::to_string(::getpid());
        // Names of parameterized tests contain slashes, which would turn the name into nested
        // folders.
        for (char& c : name)
            if (c == '/')
                c = '_';
        path = std::filesystem::temp_directory_path() / name;
        // A run that crashed may have left a folder under the same name.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~ScratchDir() { std::filesystem::remove_all(path); }
    std::string File(const std::string& name) const { return (path / name).string(); }
    std::string Dir() const { return path.string(); }

    static std::string ReadAll(const std::string& file)
    {
        // A file that cannot be opened reads as "", the same as an empty one.
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::filesystem::path path;
};
