// The GUI's handler of the "DE" lines of data editors (format in console/demessage.h): an import
// line reads the named command file into the current model, brings the display and the cost figures
// up to date and deletes the file.
#pragma once

#include <QtCore/QString>

class PMProcess;

// True when it imported a file; false for lines that are not "DE" lines, for other command letters,
// for a refused file name (logged, nothing read or deleted) and when the file cannot be opened.
bool DEUpdateCMH(PMProcess* process, const QString& line);
