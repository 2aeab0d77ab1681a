// A report query's pattern drawn in the network: the selected nodes, their commodities and attach
// points and the arcs between them become the open report's pattern, without integration ids.
#pragma once

#include <QtCore/QString>

struct Root;

// Replaces the open report's pattern by the selection; true when it was replaced. Every refusal and
// failure shows one error and leaves the report as it was.
bool CreateReportFromSelection(const QString& reportFileName);
// True when the model's selection can make a report's pattern: some nodes and no blocks selected.
// Otherwise shows why not.
bool SelectionMakesReport(Root* model);
// Writes the selected part of the current model root as a plain command file.
bool WriteSelectionFile(const QString& path);
// Loads a command file as the open report in Report mode, under the report's file name.
bool LoadReportFromFile(const QString& path, const QString& reportFileName);
