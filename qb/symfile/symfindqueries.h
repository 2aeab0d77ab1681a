// The find query record "addfindquery": saved find-and-replace queries with their match pattern.
#pragma once

class SaveFileManager;
struct Root;

// One "addfindquery" line per find query of the root, first to last. Failures throw SymWriteError.
void SymWriteFindQueries(SaveFileManager* manager, Root* root);
// Handler of "addfindquery": true goes on, false stops the reading ("Unknown object type in query.").
bool SymAddFindQuery(Root* root, int wordCount, char** words);
