// Fuzz target of the drawing text the map view loads from the file named by USE_MY_GLG_FILE: the
// input is the file. A refused text gives no drawing and says why; an accepted one is copied (its
// ties to shared resources followed) and both are dropped.
#include "fuzz/fuzz_support.h"

#include "display/drawing/drawing.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QString error;
    drawing::Object* top =
        drawing::LoadFromText(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), &error);
    if (!top) {
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    if (!error.isEmpty())
        std::abort();
    drawing::Object* copy = drawing::Copy(top);
    drawing::Drop(top);
    drawing::Drop(copy);
    return 0;
}
