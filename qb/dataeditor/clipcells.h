// Cells read from clipboard text (this grid's copies or another program's): lines split at "\n",
// empty lines dropped, fields at "\t". An empty field keeps its place, so the texts after it land in
// their own columns (a spreadsheet's empty cell, a copied cell without text). The first line decides
// the number of columns; every line gives exactly that many texts (missing ones null, surplus ones
// dropped). Text without a line is one cell; a first line without any text in its fields gives no
// cells (nothing to paste).
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

inline QStringList ParseClipboardCells(const QString& text, int* rows, int* columns)
{
    QStringList cells;
    *rows = *columns = 0;
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty()) {
        *rows = *columns = 1;
        cells << text;
        return cells;
    }
    const QStringList first = lines.first().split(QLatin1Char('\t'));
    bool anyText = false;
    for (const QString& field : first)
        anyText = anyText || !field.isEmpty();
    if (!anyText)
        return cells;
    const int width = static_cast<int>(first.size());
    *rows = static_cast<int>(lines.size());
    *columns = width;
    for (const QString& line : lines) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        for (int i = 0; i < width; ++i)
            cells << (i < fields.size() ? fields[i] : QString());
    }
    return cells;
}
