// The map's projection and map files without any GUI (as in a console run): the transforms, the
// missing view, ".map" text files (keywords, open outlines, damaged headers) and ".shp" main files
// (types, parts, records cut short), each falling back to the built-in outline.
#include "display/map/mappolygons.h"
#include "display/map/mapwidget.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Messages caught during one test. It is global because a Qt message handler is a plain function
// and carries no object. The fixture empties it before each test, but within a test it only grows,
// so a loop over several files has to clear it for each file.
std::vector<std::string> g_debug;

void Capture(QtMsgType, const QMessageLogContext&, const QString& text) { g_debug.push_back(text.toStdString()); }

bool Logged(const std::string& needle) {
    for (const std::string& line : g_debug)
        if (line.find(needle) != std::string::npos) return true;
    return false;
}

// Reading or showing a layer changes MapUtils::projection, which outlives a test, so SetUp puts it
// back to 4. The layers are locals of the test bodies and are gone before TearDown drops group_,
// the parent they are given.
class MapFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        g_debug.clear();
        previous_ = qInstallMessageHandler(Capture);
        MapUtils::projection = 4;
        group_ = drawing::Create(drawing::ObjType::Group);
    }
    void TearDown() override {
        qInstallMessageHandler(previous_);
        drawing::Drop(group_);
    }
    // Returns the full path. The QFile closes as it leaves scope, so the bytes are on disk before
    // a layer opens the same path.
    QString write(const char* name, const QByteArray& bytes) {
        const QString path = dir_.path() + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    static double Number(drawing::Object* o, const char* path) {
        // Starts at -1, which no test expects, so a resource that sets no value fails the
        // comparison instead of passing by chance.
        double v = -1;
        drawing::GetD(o, path, &v);
        return v;
    }
    QTemporaryDir dir_;
    QtMessageHandler previous_ = nullptr;
    drawing::Object* group_ = nullptr;
};

// Taken from the built-in data, so the tests keep working if the outline gains or loses polygons.
const int kOutlinePolygons = BuiltInWorldOutline().polygonCount;

// Little-endian and big-endian writers for shape files.
void Le32(QByteArray& b, int32_t v) {
    // The cast to unsigned keeps the shift well defined for negative values. 1000 is written as E8
    // 03 00 00.
    for (int i = 0; i < 4; ++i) b.append(static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xff));
}
void Be32(QByteArray& b, int32_t v) {
    for (int i = 3; i >= 0; --i) b.append(static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xff));
}
void LeDouble(QByteArray& b, double d) {
    uint64_t bits;
    // Copies the bit pattern, not the value. The shifts below then give little-endian order on any
    // host.
    std::memcpy(&bits, &d, 8);
    for (int i = 0; i < 8; ++i) b.append(static_cast<char>((bits >> (8 * i)) & 0xff));
}
// Builds the 100-byte main file header (4 + 20 + 4 + 4 + 4 + 64), with the shape type at byte 32.
// The file length and the bounding box stay zero, and ShapeFiles expects such a file to be read
// all the same.
QByteArray ShapeHeader(int32_t type) {
    QByteArray b;
    Be32(b, 9994);
    b.append(QByteArray(20, '\0'));
    Be32(b, 0);
    Le32(b, 1000);
    Le32(b, type);
    b.append(QByteArray(64, '\0'));
    return b;
}
// One polygon record: parts start indexes and (lon, lat) points.
QByteArray ShapeRecord(const std::vector<int32_t>& parts, const std::vector<std::pair<double, double>>& points) {
    // The content takes 44 bytes plus 4 for each part and 16 for each point. Parts {0, 3} with
    // seven points make 44 + 8 + 112 = 164 bytes.
    QByteArray content;
    Le32(content, 5);
    for (int i = 0; i < 4; ++i) LeDouble(content, 0.0);
    Le32(content, static_cast<int32_t>(parts.size()));
    Le32(content, static_cast<int32_t>(points.size()));
    for (int32_t p : parts) Le32(content, p);
    for (auto [x, y] : points) LeDouble(content, x), LeDouble(content, y);
    QByteArray rec;
    Be32(rec, 1);
    // The length counts 16-bit words and leaves out this 8-byte record header, so 164 bytes of
    // content are stored as 82.
    Be32(rec, static_cast<int32_t>(content.size() / 2));
    return rec + content;
}

}  // namespace

TEST(MapConsole, TransformsWithoutAView) {
    MapUtils::projection = 4;
    const double in[2] = {10, 50};
    double out[2], back[2];
    MapUtils::TransformPointToGLG(in, out);
    // Degrees are scaled by 2.22222 and the map's centre lies at (400, -200): 10 * 2.22222 + 400 =
    // 422.2222.
    EXPECT_NEAR(out[0], 422.2222, 1e-4);
    EXPECT_NEAR(out[1], -88.8889, 1e-4);
    MapUtils::TransformGLGToPoint(out, back);
    EXPECT_NEAR(back[0], 10.0, 1e-9);
    EXPECT_NEAR(back[1], 50.0, 1e-9);
    // No GUI: the transforms never create the view, and there is none to ask for.
    EXPECT_EQ(MapWidget::instance(), nullptr);
    // Asked after instance(), so it also shows that the refused request left no view behind.
    EXPECT_EQ(MapWidget::existing(), nullptr);
    RedrawMapView();  // nothing to redraw, nothing created
    EXPECT_EQ(MapWidget::existing(), nullptr);
}

TEST(MapConsole, ProjectionCodesOfTheTransforms) {
    // The pair (a, b) goes in and (x, y) is expected. Code 0 only shifts to the centre: 10 + 400
    // and 20 - 200. Codes 1 and 2 scale degrees, and the rounded factor makes -180 come out at
    // 0.0004 instead of 0. Code -1 puts every point at (0, 0).
    struct Row {
        int code;
        double a, b, x, y;
    } rows[] = {{0, 10, 20, 410, -180}, {1, -180, 90, 0.0004, 0.0}, {2, 180, -90, 799.9996, -400.0},
                {-1, 10, 20, 0, 0}};
    for (const Row& r : rows) {
        MapUtils::projection = r.code;
        const double in[2] = {r.a, r.b};
        double out[2];
        MapUtils::TransformPointToGLG(in, out);
        EXPECT_NEAR(out[0], r.x, 1e-3) << r.code;
        EXPECT_NEAR(out[1], r.y, 1e-3) << r.code;
    }
    // This test has no fixture to reset the global code for whatever runs next.
    MapUtils::projection = 4;
}

TEST_F(MapFiles, ExampleMapFileGivesOneFilledPolygon) {
    const QString path = write("example.map", "mercator\n4 Example\n10 50\n12 50\n12 48\n10 48\n");
    MapPolygons layer(group_, path, 1.0);
    EXPECT_EQ(layer.fileName(), path);
    // SetUp left 4, so the 2 comes from the file's "mercator" keyword.
    EXPECT_EQ(MapUtils::projection, 2);
    ASSERT_EQ(drawing::ElementCount(layer.polygonGroup()), 1);
    drawing::Object* polygon = drawing::Element(layer.polygonGroup(), 0);
    // A filled polygon has 3 here, while the open outlines of a "none" file have 1.
    EXPECT_EQ(Number(polygon, "FillType"), 3.0);
    ASSERT_EQ(polygon->points.size(), 4u);
    EXPECT_NEAR(polygon->points[0]->g[0], 422.2222, 1e-4);
    EXPECT_NEAR(polygon->points[0]->g[1], -88.8889, 1e-4);
}

TEST_F(MapFiles, NoneGivesOpenOutlinesInMapUnits) {
    // The comment line between the points must not count towards the three that the header
    // announces, and the upper-case extension must be recognised too.
    const QString path = write("plain.MAP", "# offsets from the centre\n\nnone\n3 0\n0 0\n# comment inside\n10 5\n20 0\n");
    MapPolygons layer(group_, path, 1.0);
    EXPECT_EQ(MapUtils::projection, 0);
    ASSERT_EQ(drawing::ElementCount(layer.polygonGroup()), 1);
    drawing::Object* polygon = drawing::Element(layer.polygonGroup(), 0);
    EXPECT_EQ(Number(polygon, "FillType"), 1.0);
    EXPECT_EQ(Number(polygon, "OpenType"), 1.0);
    ASSERT_EQ(polygon->points.size(), 3u);
    // Offsets are shifted without scaling, 10 + 400 and 5 - 200, so the results are exact.
    EXPECT_DOUBLE_EQ(polygon->points[1]->g[0], 410.0);
    EXPECT_DOUBLE_EQ(polygon->points[1]->g[1], -195.0);
}

TEST_F(MapFiles, DamagedFilesFallBackToTheOutline) {
    // keptPolygons counts the polygons completed before the error. In badpoint.map "ok" is
    // complete and "next" breaks at its "x", which leaves 1. A file that holds no polygon at all,
    // such as an empty one, counts as a syntax error too.
    struct Case {
        const char* name;
        QByteArray text;
        int keptPolygons;
    } cases[] = {
        {"longname.map", "mercator\n4 " + QByteArray(600, 'N') + "\n10 50\n12 50\n12 48\n10 48\n", 0},
        {"huge.map", "mercator\n2000000000 huge\n10 50\n12 50\n", 0},
        {"badpoint.map", "mercator\n2 ok\n10 50\n12 50\n2 next\n10 x\n", 1},
        {"empty.map", "", 0},
        {"keywords.map", "mercator\npolygon\nline\n", 0},
        {"badheader.map", "mercator\nnot a header\n", 0},
        // Two signs make no number, in a header or a point.
        {"signsheader.map", "mercator\n+-2 bad\n", 0},
        {"signspoint.map", "mercator\n2 ok\n10 50\n12 50\n1 next\n+-10 50\n", 1},
    };
    for (const Case& c : cases) {
        // Without this, the message of the case before would satisfy the check below.
        g_debug.clear();
        MapUtils::projection = 4;
        const QString path = write(c.name, c.text);
        MapPolygons layer(group_, path, 1.0);
        EXPECT_TRUE(Logged("Syntax error reading file")) << c.name;
        EXPECT_TRUE(layer.fileName().isEmpty()) << c.name;
        // Polygons read before the failure stay, the outline follows them.
        EXPECT_EQ(drawing::ElementCount(layer.polygonGroup()), c.keptPolygons + kOutlinePolygons) << c.name;
    }
}

TEST_F(MapFiles, MissingFileAndUnknownExtension) {
    MapPolygons missing(group_, dir_.path() + "/nothere.map", 1.0);
    EXPECT_TRUE(Logged("Couldn't open map file"));
    EXPECT_EQ(drawing::ElementCount(missing.polygonGroup()), kOutlinePolygons);
    // Neither extension: projection -1, headers in the comma form, points all at (0, 0).
    const QString path = write("world.txt", "7,3,name\n1 2\n3 4\n5 6\n");
    MapPolygons other(group_, path, 1.0);
    EXPECT_EQ(MapUtils::projection, -1);
    // An unknown extension is still read and does not fall back to the outline: "7,3,name" heads
    // one polygon of three points.
    ASSERT_EQ(drawing::ElementCount(other.polygonGroup()), 1);
    EXPECT_EQ(drawing::Element(other.polygonGroup(), 0)->points[2]->g[0], 0.0);
    EXPECT_TRUE(Logged("MapUtils::TransformPointToGLG - projection not supported"));
}

TEST_F(MapFiles, EmptyNameIsTheOutline) {
    // Set away from SetUp's 4, so that the 4 expected below can only come from loading the
    // outline.
    MapUtils::projection = 0;
    MapPolygons layer(group_, QString(), 1.0);
    EXPECT_EQ(MapUtils::projection, 4);
    EXPECT_EQ(drawing::ElementCount(layer.polygonGroup()), kOutlinePolygons);
    // Every outline point lies on the map area.
    for (int i = 0; i < drawing::ElementCount(layer.polygonGroup()); ++i)
        for (const auto& p : drawing::Element(layer.polygonGroup(), i)->points) {
            EXPECT_GE(p->g[0], 0.0);
            // Longitude 180 lands at 799.9996. The limit of 804 leaves room for outline points up
            // to about 181.8 degrees.
            EXPECT_LE(p->g[0], 804.0);
            EXPECT_GE(p->g[1], -400.0);
            EXPECT_LE(p->g[1], 0.0);
        }
}

TEST_F(MapFiles, ShapeFiles) {
    // Type 3 (PolyLine) is refused.
    const QString lines = write("lines.shp", ShapeHeader(3));
    MapPolygons refused(group_, lines, 1.0);
    EXPECT_TRUE(Logged("Unsupported type of ESRI file: 3"));
    EXPECT_EQ(drawing::ElementCount(refused.polygonGroup()), kOutlinePolygons);
    EXPECT_TRUE(refused.fileName().isEmpty());

    // Two parts give two polygons; a record without parts gives none.
    g_debug.clear();
    QByteArray good = ShapeHeader(5);
    // A part runs from its start index to the next part's start, or to the last point: 0 to 2
    // gives three points, 3 to 6 gives four.
    good += ShapeRecord({0, 3}, {{10, 50}, {12, 50}, {12, 48}, {0, 0}, {1, 1}, {1, 0}, {0, 1}});
    good += ShapeRecord({}, {});
    const QString ok = write("Areas.SHP", good);
    MapPolygons layer(group_, ok, 1.0);
    EXPECT_EQ(layer.fileName(), ok);
    ASSERT_EQ(drawing::ElementCount(layer.polygonGroup()), 2);
    EXPECT_EQ(drawing::Element(layer.polygonGroup(), 0)->points.size(), 3u);
    EXPECT_EQ(drawing::Element(layer.polygonGroup(), 1)->points.size(), 4u);
    EXPECT_NEAR(drawing::Element(layer.polygonGroup(), 0)->points[0]->g[0], 422.2222, 1e-4);

    // Damaged records: part indexes beyond the points, a record cut short, a short header.
    QByteArray beyond = ShapeHeader(5) + ShapeRecord({0, 9}, {{1, 1}, {2, 2}, {3, 3}});
    QByteArray cut = ShapeHeader(5) + ShapeRecord({0}, {{1, 1}, {2, 2}, {3, 3}});
    // Takes the last point (16 bytes) and 4 bytes of the one before, while the record header still
    // announces 96 bytes of content and only 76 are left.
    cut.chop(20);
    for (const auto& [name, bytes] : {std::pair<const char*, QByteArray>{"beyond.shp", beyond}, {"cut.shp", cut},
                                      {"short.shp", QByteArray(40, '\0')}}) {
        g_debug.clear();
        MapPolygons damaged(group_, write(name, bytes), 1.0);
        EXPECT_TRUE(Logged("Syntax error reading file")) << name;
        // The damage is in the first record or in the header, so nothing comes before the outline.
        EXPECT_EQ(drawing::ElementCount(damaged.polygonGroup()), kOutlinePolygons) << name;
    }
}

TEST_F(MapFiles, ShowAndHideKeepThePolygons) {
    const QString path = write("a.map", "mercator\n3 tri\n0 0\n1 0\n0 1\n");
    MapPolygons layer(group_, path, 1.0);
    layer.Show();
    ASSERT_EQ(drawing::ElementCount(group_), 1);
    // Show puts the layer's own polygon group under the parent, not a copy. Hide takes it out
    // again with its polygons intact, so a layer can be shown again without reading its file.
    EXPECT_EQ(drawing::Element(group_, 0), layer.polygonGroup());
    layer.Hide();
    EXPECT_EQ(drawing::ElementCount(group_), 0);
    EXPECT_EQ(drawing::ElementCount(layer.polygonGroup()), 1);
    layer.Show();
    EXPECT_EQ(drawing::ElementCount(drawing::Element(group_, 0)), 1);
}

// The projection is the one of the layer shown: coming back to a layer read before (the outline
// after a "none" file, as when models with and without a map file are opened in turn) places the
// blocks by that layer's code again, not by the code the last file read left.
TEST_F(MapFiles, ShowingALayerAgainBringsBackItsProjection) {
    MapPolygons outline(group_, QString(), 1.0);
    MapPolygons plain(group_, write("plain.map", "none\n4 0\n0 0\n100 0\n100 100\n0 100\n"), 1.0);
    MapPolygons mercator(group_, write("merc.map", "mercator\n3 tri\n0 0\n1 0\n0 1\n"), 1.0);
    // All three layers are read before any is shown, and the last one read leaves code 2. The
    // first case therefore fails unless Show itself sets the projection.
    const struct {
        MapPolygons* layer;
        int projection;
        double x;  // longitude 10 in map units
    } cases[] = {{&plain, 0, 410.0}, {&outline, 4, 10 * 2.22222 + 400}, {&mercator, 2, 10 * 2.22222 + 400},
                 {&plain, 0, 410.0}, {&outline, 4, 10 * 2.22222 + 400}};
    MapPolygons* shown = nullptr;
    for (const auto& c : cases) {
        // The layers share one parent group, so the one shown before is taken out first.
        if (shown) shown->Hide();
        c.layer->Show();
        shown = c.layer;
        EXPECT_EQ(MapUtils::projection, c.projection);
        const double in[2] = {10, 0};
        double out[2];
        MapUtils::TransformPointToGLG(in, out);
        EXPECT_NEAR(out[0], c.x, 1e-9);
    }
    shown->Hide();
}
