// The program's icon table: 80 pictures of our own (node-type icons in two sizes, model tree items
// and folders, three display cursors), drawn once at GUI start, with a QIcon built on first use.
#pragma once

#include <QtGui/QIcon>
#include <QtGui/QPixmap>

// Draws the 80 pictures (idempotent).
void LoadIcons();
// The icon of an index (0..79); the same object on every call. Out of range: an empty icon.
QIcon& GetIcon(int index);
// The picture of an index; LoadIcons runs first when it has not.
const QPixmap& IconPixmap(int index);
