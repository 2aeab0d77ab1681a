// Shared set-up of the solver tests: a log file captured per test, and small LPs built through
// the LP builder records with bucket-like index fields.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "console/log.h"
#include "kernel/modelroot.h"
#include "solver/lpmatrix.h"

// Opens the program log at a fresh file for the test and reads it back without the time stamps.
class LogCapture {
public:
    LogCapture() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info ? info->test_suite_name() : "t") + "_" +
                           (info ? info->name() : "t");
        for (char& c : name)
            if (c == '/') c = '_';
        // The process number keeps two test runs at once (two build trees) off each other's log.
        path_ = (std::filesystem::temp_directory_path() /
                 ("tav_solver_" + std::to_string(::getpid()) + "_" + name + ".log")).string();
        CloseLogForTests();
        std::remove(path_.c_str());
        InitLog(path_.c_str());
    }
    ~LogCapture() {
        CloseLogForTests();
        std::remove(path_.c_str());
    }

    // Whole log text with the "YYYY/MM/DD HH:MM:SS> " prefixes removed.
    std::string text() const {
        std::ifstream in(path_);
        std::string line, out;
        while (std::getline(in, line)) {
            if (line.size() >= 21 && line[4] == '/' && line[7] == '/' && line[19] == '>' &&
                line[20] == ' ')
                line = line.substr(21);
            out += line;
            out += '\n';
        }
        return out;
    }
    std::vector<std::string> lines() const {
        std::vector<std::string> v;
        std::istringstream in(text());
        std::string line;
        while (std::getline(in, line)) v.push_back(line);
        return v;
    }
    bool contains(const std::string& s) const { return text().find(s) != std::string::npos; }

private:
    std::string path_;
};

// Makes a root the current model root for a scope.
struct ModelRootScope {
    explicit ModelRootScope(Root* root) { SetCurrentModelRoot(root); }
    ~ModelRootScope() { SetCurrentModelRoot(nullptr); }
    ModelRootScope(const ModelRootScope&) = delete;
    ModelRootScope& operator=(const ModelRootScope&) = delete;
};

// A small LP made of builder records. The index fields live in deques so their addresses stay
// put, as bucket fields do.
struct BuiltLp {
    std::deque<int32_t> cols, rows;

    int32_t* col(double cost, double lb = 0, double ub = 1e20, char type = 'C') {
        cols.push_back(-1);
        int32_t* f = &cols.back();
        SetLPColumnCostAndBounds(f, cost, lb, ub);
        SetLPColumnType(f, type);
        return f;
    }
    int32_t* row(char sense, double rhs, std::vector<std::pair<int32_t*, double>> coefs) {
        rows.push_back(-1);
        int32_t* f = &rows.back();
        SetLPRowSense(f, sense);
        SetLPRowRhs(f, rhs);
        for (auto& [c, v] : coefs) SetLPCoefficient(f, c, v);
        return f;
    }
};
