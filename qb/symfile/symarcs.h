// Arc records of the command file: the "addarc" and "deletearc" handlers and the arc line writers.
#pragma once

class SaveFileManager;
struct Root;
struct Arc;

// Handler of "addarc": finds the two end nodes and the commodity, creates the arc between their
// attach points when it does not exist, sets its own texts and the fields of the bucket of
// "<period>" or of every bucket. False for "<periodIndex>" outside an import or a rejected bucket
// value; true otherwise, warnings included.
bool SymAddArc(Root* root, int wordCount, char** words);
// Handler of "addarcwithassoc": "addarc" with the ends found by their association records
// ("<fromField.*>", "<toField.*>" pairs). Without a table it only warns (true).
bool SymAddArcWithAssoc(Root* root, int wordCount, char** words);
// Plain-word handler of "deletearc": from name, to name, commodity, then the three ids or null.
// Not-found cases warn; always true.
bool SymDeleteArc(Root* root, char** args);

// One "addarc" line per bucket, the arc's own fields on the first. Write failures throw SymWriteError.
void SymSaveArc(SaveFileManager* manager, Arc* arc);
// The copy arc line of the selection file: commodity, ends and their ids, no fields.
void SymWriteArcPlain(SaveFileManager* manager, Arc* arc);

struct Commodity;
