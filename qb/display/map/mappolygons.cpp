// Projection and map layers: the two transforms, the layer's show and hide, the built-in outline,
// the ".map" text reader and the ".shp" main-file reader. Read failures are told on the debug
// output only; the layer then shows the built-in outline.
//
// ".map" text: lines of at most 511 characters (a longer line is read in pieces); blank lines and
// "#" lines are comments; "mercator" sets projection 2, "none" projection 0, "polygon" and "line"
// are ignored; any other line is a polygon header ("<count> <unused>" under projection 0,
// "<count> <name>" under 2, "<unused>,<count>,<name>" otherwise) followed by <count> lines of
// "<a> <b>".
//
// ".shp": the 100-byte header (shape type, little-endian, at byte 32: only 5, Polygon), then
// records of an 8-byte big-endian header and the content: type, bounding box, NumParts,
// NumPoints, the part start indexes and the points (little-endian doubles).
#include "display/map/mappolygons.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>

int MapUtils::projection = 4;
double MapUtils::unitScale = 1.0;

namespace {

constexpr double kDegreeScale = 2.22222;

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};

const char* SkipBlanks(const char* p) {
    while (*p == ' ' || *p == '\t' || *p == '\f' || *p == '\r' || *p == '\v' || *p == '\n') ++p;
    return p;
}

// sscanf's "%ld" and "%lf" (C locale): blanks, an optional '+', then the number.
template <typename T>
bool ReadNumber(const char** p, T* value) {
    const char* s = SkipBlanks(*p);
    // One sign at most: "+-5" is no number, though the digits after '+' alone would read as -5.
    if (*s == '+' && *++s == '-') return false;
    const char* end = s + std::strlen(s);
    const auto [ptr, ec] = std::from_chars(s, end, *value);
    if (ec != std::errc() || ptr == s) return false;
    *p = ptr;
    return true;
}
bool ReadLong(const char** p, long* value) { return ReadNumber(p, value); }
bool ReadDouble(const char** p, double* value) { return ReadNumber(p, value); }

// sscanf's "%s": blanks, then at least one other character (the word itself is not kept).
bool ReadWord(const char** p) {
    const char* s = SkipBlanks(*p);
    if (*s == '\0') return false;
    while (*s && !(*s == ' ' || *s == '\t' || *s == '\f' || *s == '\r' || *s == '\v' || *s == '\n')) ++s;
    *p = s;
    return true;
}

bool ParseHeader(const char* line, int projection, long* count) {
    const char* p = line;
    long unused = 0;
    switch (projection) {
    case 0: return ReadLong(&p, count) && ReadLong(&p, &unused);
    case 2: return ReadLong(&p, count) && ReadWord(&p);
    default:
        if (!ReadLong(&p, &unused) || *p != ',') return false;
        ++p;
        if (!ReadLong(&p, count) || *p != ',') return false;
        ++p;
        return ReadWord(&p);
    }
}

bool IsComment(const char* line) {
    const char* p = line;
    while (*p == ' ' || *p == '\t' || *p == '\f') ++p;
    return *p == '\n' || *p == '\r' || *p == '\0' || *p == '#';
}

int32_t LittleInt(const unsigned char* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

int32_t BigInt(const unsigned char* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[3]) | static_cast<uint32_t>(p[2]) << 8 |
                                static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[0]) << 24);
}

double LittleDouble(const unsigned char* p) {
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = bits << 8 | p[i];
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

void AppendPoint(drawing::Object* polygon, double a, double b) {
    const double in[2] = {a, b};
    double out[2];
    MapUtils::TransformPointToGLG(in, out);
    auto p = std::make_shared<drawing::Attr>();
    p->kind = drawing::Attr::Point;
    p->g[0] = out[0];
    p->g[1] = out[1];
    polygon->points.push_back(p);
}

}  // namespace

void MapUtils::TransformPointToGLG(const double in[2], double out[2]) {
    switch (projection) {
    case 0: {
        const double u = static_cast<double>(static_cast<long>(unitScale));
        out[0] = u * in[0] + 400.0;
        out[1] = u * in[1] - 200.0;
        return;
    }
    case 1:
    case 2:
    case 4:
        out[0] = in[0] * kDegreeScale + 400.0;
        out[1] = in[1] * kDegreeScale - 200.0;
        return;
    default:
        qDebug("MapUtils::TransformPointToGLG - projection not supported");
        out[0] = out[1] = 0.0;
    }
}

void MapUtils::TransformGLGToPoint(const double in[2], double out[2]) {
    switch (projection) {
    case 0: {
        const double u = static_cast<double>(static_cast<long>(unitScale));
        // A unit scale below 1 truncates to 0: nothing to divide by, the offsets stay as they are.
        out[0] = u != 0.0 ? (in[0] - 400.0) / u : in[0] - 400.0;
        out[1] = u != 0.0 ? (in[1] + 200.0) / u : in[1] + 200.0;
        return;
    }
    case 1:
    case 2:
    case 4:
        out[0] = (in[0] - 400.0) / kDegreeScale;
        out[1] = (in[1] + 200.0) / kDegreeScale;
        return;
    default:
        qDebug("MapUtils::TransformGLGToPoint - projection not supported");
        out[0] = out[1] = 0.0;
    }
}

bool MapUtils::ProjectionSupported() {
    return projection == 0 || projection == 1 || projection == 2 || projection == 4;
}

MapPolygons::MapPolygons(drawing::Object* mapGroup, const QString& fileName, double scale)
    : mapGroup_(mapGroup), fileName_(fileName), sourceName_(fileName), scale_(scale) {
    qDebug("MapPolygons::MapPolygons \"%s\"", fileName.toUtf8().constData());
    group_ = drawing::Create(drawing::ObjType::Group);
    const QString lower = fileName.toLower();
    if (lower.contains(QLatin1String(".map"))) MapUtils::projection = 0;
    else if (lower.contains(QLatin1String(".shp"))) MapUtils::projection = 4;
    else if (fileName.isEmpty()) MapUtils::projection = 4;
    else MapUtils::projection = -1;
    bool result = false;
    if (!fileName.isEmpty()) result = ReadFromFileAndCreatePolygons();
    if (!result) {
        fileName_.clear();
        result = CreateDefaultPolygons();
    }
    projection_ = MapUtils::projection;
    qDebug("MapPolygons::MapPolygons create polygon results = %d", result ? 1 : 0);
}

MapPolygons::~MapPolygons() {
    if (shown_) drawing::DeleteObject(mapGroup_, group_);
    else drawing::Drop(group_);
}

void MapPolygons::Show() {
    qDebug("MapPolygons::Show...");
    // Blocks are placed (and dragged blocks given coordinates) by the projection of the polygons
    // shown, also when a layer read before comes back after another file's.
    MapUtils::projection = projection_;
    if (shown_) return;
    // The map group holds the shown polygons; the layer's own reference goes.
    drawing::AddObject(mapGroup_, group_, drawing::kAddAtFront);
    drawing::Drop(group_);
    shown_ = true;
}

void MapPolygons::Hide() {
    qDebug("MapPolygons::Hide...");
    if (!shown_) return;
    // The layer keeps a copy; the shown group leaves the map group (and with it its items).
    drawing::Object* copy = drawing::Copy(group_);
    drawing::DeleteObject(mapGroup_, group_);
    group_ = copy;
    shown_ = false;
}

drawing::Object* MapPolygons::newPolygon(bool openOutline) const {
    drawing::Object* polygon = drawing::Create(drawing::ObjType::Polygon);
    auto fill = drawing::EnsureResource(polygon, "FillColor", drawing::Attr::Point);
    fill->g[0] = 1.0;
    fill->g[1] = 1.0;
    fill->g[2] = 0.707103;
    drawing::EnsureResource(polygon, "FillType", drawing::Attr::Number)->d = openOutline ? 1.0 : 3.0;
    if (openOutline) drawing::EnsureResource(polygon, "OpenType", drawing::Attr::Number)->d = 1.0;
    return polygon;
}

void MapPolygons::addPolygon(drawing::Object* polygon) {
    drawing::AddObject(group_, polygon, drawing::kAddAtEnd);
    drawing::Drop(polygon);
}

bool MapPolygons::CreateDefaultPolygons() {
    qDebug("MapPolygons::CreateDefaultPolygons");
    const WorldOutline& w = BuiltInWorldOutline();
    int polygonIndex = 0, pointIndex = 0;
    for (int r = 0; r < w.regionCount; ++r) {
        for (int k = 0; k < w.polygonsPerRegion[r] && polygonIndex < w.polygonCount; ++k, ++polygonIndex) {
            drawing::Object* polygon = newPolygon(false);
            const int n = w.pointsPerPolygon[polygonIndex];
            for (int i = 0; i < n && pointIndex < w.pointCount; ++i, ++pointIndex) {
                auto p = std::make_shared<drawing::Attr>();
                p->kind = drawing::Attr::Point;
                p->g[0] = w.x[pointIndex];
                p->g[1] = w.y[pointIndex];
                polygon->points.push_back(p);
            }
            addPolygon(polygon);
        }
    }
    return true;
}

bool MapPolygons::ReadFromFileAndCreatePolygons() {
    qDebug("MapPolygons::ReadFromFileAndCreatePolygons");
    return MapUtils::projection == 4 ? readShapeFile() : readMapFile();
}

bool MapPolygons::readMapFile() {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(QFile::encodeName(fileName_).constData(), "r"));
    if (!file) {
        qDebug("Couldn't open map file \"%s\"\n", fileName_.toUtf8().constData());
        return false;
    }
    char line[512];
    bool anyHeader = false;
    while (std::fgets(line, sizeof line, file.get())) {
        if (IsComment(line)) continue;
        const char* p = SkipBlanks(line);
        if (std::strncmp(p, "mercator", 8) == 0) {
            MapUtils::projection = 2;
            continue;
        }
        if (std::strncmp(p, "none", 4) == 0) {
            MapUtils::projection = 0;
            continue;
        }
        if (std::strncmp(p, "polygon", 7) == 0 || std::strncmp(p, "line", 4) == 0) continue;
        long count = 0;
        if (!ParseHeader(line, MapUtils::projection, &count)) {
            qDebug("Syntax error reading file\n");
            return false;
        }
        anyHeader = true;
        // The polygon grows as its points are read: a header's count is not trusted for memory.
        drawing::Object* polygon = newPolygon(MapUtils::projection == 0);
        long read = 0;
        while (read < count) {
            if (!std::fgets(line, sizeof line, file.get())) {
                qDebug("Syntax error reading file\n");
                drawing::Drop(polygon);
                return false;
            }
            if (IsComment(line)) continue;
            const char* q = line;
            double a, b;
            if (!ReadDouble(&q, &a) || !ReadDouble(&q, &b)) {
                qDebug("Syntax error reading file\n");
                drawing::Drop(polygon);
                return false;
            }
            AppendPoint(polygon, a, b);
            ++read;
        }
        // A header without points adds nothing to draw.
        if (polygon->points.empty()) drawing::Drop(polygon);
        else addPolygon(polygon);
    }
    if (!anyHeader) {
        qDebug("Syntax error reading file\n");
        return false;
    }
    return true;
}

bool MapPolygons::readShapeFile() {
    QFile file(fileName_);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug("Couldn't open map file \"%s\"", fileName_.toUtf8().constData());
        return false;
    }
    const QByteArray bytes = file.readAll();
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const size_t size = static_cast<size_t>(bytes.size());
    if (size < 100) {
        qDebug("Syntax error reading file\n");
        return false;
    }
    const int32_t type = LittleInt(data + 32);
    if (type != 5) {
        qDebug("Unsupported type of ESRI file: %d\n", type);
        return false;
    }
    size_t at = 100;
    while (size - at >= 8) {
        const int64_t words = BigInt(data + at + 4);
        at += 8;
        // The record's content, as far as the file holds it.
        const size_t available = size - at;
        const size_t length =
            words >= 0 && static_cast<uint64_t>(words) * 2 <= available ? static_cast<size_t>(words) * 2 : available;
        const unsigned char* rec = data + at;
        if (length >= 4 && LittleInt(rec) == 0) {  // a null shape
            at += length;
            continue;
        }
        if (length < 44) {
            qDebug("Syntax error reading file\n");
            return false;
        }
        const int32_t numParts = LittleInt(rec + 36);
        const int32_t numPoints = LittleInt(rec + 40);
        if (numParts < 0 || numPoints < 0) {
            qDebug("Syntax error reading file\n");
            return false;
        }
        size_t used = 44;
        if (numParts != 0) {
            const uint64_t need = 44 + 4ull * static_cast<uint64_t>(numParts) + 16ull * static_cast<uint64_t>(numPoints);
            if (need > length) {
                qDebug("Syntax error reading file\n");
                return false;
            }
            const unsigned char* parts = rec + 44;
            const unsigned char* points = parts + 4 * static_cast<size_t>(numParts);
            for (int32_t k = 0; k < numParts; ++k) {
                const int32_t first = LittleInt(parts + 4 * k);
                const int32_t last = k + 1 < numParts ? LittleInt(parts + 4 * (k + 1)) : numPoints;
                if (first < 0 || last > numPoints || first > last) {
                    qDebug("Syntax error reading file\n");
                    return false;
                }
                drawing::Object* polygon = newPolygon(false);
                for (int32_t i = first; i < last; ++i)
                    AppendPoint(polygon, LittleDouble(points + 16 * static_cast<size_t>(i)),
                                LittleDouble(points + 16 * static_cast<size_t>(i) + 8));
                addPolygon(polygon);
            }
            used = static_cast<size_t>(need);
        }
        at += std::max(used, length);
    }
    return true;
}
