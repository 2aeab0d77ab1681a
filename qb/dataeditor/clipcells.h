// Cells read from clipboard text (this grid's copies or another program's): one row per line, the
// fields of a line split at "\t". A line's end is "\n" or "\r\n", and the text's last line end closes
// its last row. An empty field or an empty line keeps its place, so the texts after it land in their
// own columns and rows (a spreadsheet's empty cell, a copied cell without text). The first line
// decides the number of columns; every line gives exactly that many texts (missing ones null,
// surplus ones dropped). Text without any line is one cell; text whose lines have no text in any
// field gives no cells (nothing to paste).
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

inline QStringList ParseClipboardCells(const QString& text, int* rows, int* columns)
{
    QStringList cells;
    *rows = *columns = 0;
    QStringList lines = text.split(QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    bool anyLine = false, anyText = false;
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        anyLine = anyLine || !line.isEmpty();
        for (const QString& field : line.split(QLatin1Char('\t')))
            anyText = anyText || !field.isEmpty();
    }
    if (!anyLine) {
        *rows = *columns = 1;
        cells << text;
        return cells;
    }
    if (!anyText)
        return cells;
    const int width = static_cast<int>(lines.first().split(QLatin1Char('\t')).size());
    *rows = static_cast<int>(lines.size());
    *columns = width;
    for (const QString& line : lines) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        for (int i = 0; i < width; ++i)
            cells << (i < fields.size() ? fields[i] : QString());
    }
    return cells;
}
