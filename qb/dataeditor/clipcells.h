// Cells read from clipboard text (this grid's copies or another program's): lines split at "\n",
// fields at "\t", empty lines and empty fields dropped. The first line decides the number of columns;
// every line gives exactly that many texts (missing ones null, surplus ones dropped). Text without a
// line is one cell; a first line without fields gives no cells (nothing to paste).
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
    const int width = static_cast<int>(lines.first().split(QLatin1Char('\t'), Qt::SkipEmptyParts).size());
    if (width == 0)
        return cells;
    *rows = static_cast<int>(lines.size());
    *columns = width;
    for (const QString& line : lines) {
        const QStringList fields = line.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
        for (int i = 0; i < width; ++i)
            cells << (i < fields.size() ? fields[i] : QString());
    }
    return cells;
}
