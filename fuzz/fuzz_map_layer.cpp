// Fuzz target of the map view's background files: byte 0 bit 0 picks an ESRI ".shp" main file (set)
// or a ".map" polygon text (clear); the rest is the file, read by a map layer as the map view reads
// the root's map file. A file that cannot be read leaves the layer without a file name (it then
// holds the built-in outline); either way the layer is shown and dropped again. (Hiding copies the
// polygons, which the file does not decide, and would take half of each run.)
#include "fuzz/fuzz_support.h"

#include "display/map/mappolygons.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QtGlobal>

#include <cstdlib>

namespace {
void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The layer tells read failures on the debug output only.
    qInstallMessageHandler(Quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool shape = data[0] & 1;
    const std::string path = fuzzsupport::WriteScratchFile(shape ? "layer.shp" : "layer.map", data + 1, size - 1);
    drawing::Object* mapGroup = drawing::Create(drawing::ObjType::Group, "Map");
    {
        MapPolygons layer(mapGroup, QFile::decodeName(QByteArray::fromStdString(path)), 1.0);
        if (!layer.polygonGroup())
            std::abort();
        // The projection follows the file's kind: 4 for a shape file, 0 or 2 ("mercator") for text.
        if (shape ? MapUtils::projection != 4 : MapUtils::projection != 0 && MapUtils::projection != 2)
            std::abort();
        layer.Show();
    }
    if (!mapGroup->children.empty())
        std::abort();
    drawing::Drop(mapGroup);
    return 0;
}
