// Fuzz target of the grids' clipboard text: each input is a clipboard text from any program. The cells
// must fill the shape exactly, and a shape must never have a zero side.
#include "fuzz/fuzz_support.h"

#include "dataeditor/clipcells.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    int rows = -1, columns = -1;
    const QStringList cells = ParseClipboardCells(text, &rows, &columns);
    if (cells.isEmpty()) {
        if (rows != 0 || columns != 0)
            std::abort();
        return 0;
    }
    if (rows <= 0 || columns <= 0 || cells.size() != static_cast<qsizetype>(rows) * columns)
        std::abort();
    return 0;
}
