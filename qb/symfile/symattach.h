// Attach point records of the command file: the "addattach" handler, the full and copy attach
// lines of the writers, and the "addUomToCommodity" line of a commodity's unit.
#pragma once

class SaveFileManager;
struct Root;
struct AttachLink;

// Handler of "addattach": finds the node and the commodity's attach point of the direction, adds the
// link when the node lacks it and reads the link bucket fields of "<period>" or of every period.
// Every problem is a warning; always true.
bool SymAddAttach(Root* root, int wordCount, char** words);
// Handler of "addattachwithassoc": "addattach" with the node found by its association record
// ("<field.*>" pairs). Without a table it only warns. Always true.
bool SymAddAttachWithAssoc(Root* root, int wordCount, char** words);

// The full attach record of one link: one line, or one per bucket (link fields and "<uom>" on the
// first). Write failures throw SymWriteError.
void SymWriteAttach(SaveFileManager* manager, AttachLink* link);
// The name the model writer's node lines use for it.
inline void SymSaveAttach(SaveFileManager* manager, AttachLink* link) { SymWriteAttach(manager, link); }
// The copy attach record of the selection file: identity, direction and link fields on one line.
void SymWriteAttachPlain(SaveFileManager* manager, AttachLink* link);

// One "addUomToCommodity" line: name (left out when empty), id ("undefined" when empty), unit (left
// out when empty), unit factor and planning factor. Double quotes in the texts become single quotes.
void SymSaveUomAssignments(SaveFileManager* manager, const char* commodityName, const char* commodityId,
                           const char* unit, double uomFactor, double planningFactor);
