// The drawing layer without a view: reading the drawing text (and its refusals), paths, copies
// that keep their inner sharing and their outside ties, point ties, stacking order, references and
// the viewport transform of the built-in map drawing.
#include "display/drawing/drawing.h"

#include <QtCore/QFile>
#include <gtest/gtest.h>

using namespace drawing;

namespace {

// The raw literal hands the reader each backslash as typed, so the escapes in Label are undone by
// the drawing reader and not by C++. The tie in Area names Scroll, which is a sibling of Area and
// not one of its children, and which stands earlier in the text.
const char* const kSmall = R"(# a small drawing
viewport Top {
  d Width 800
  d Height 400
  group Scroll { d Value 0.5 }
  viewport Area {
    d ScaleValue 1
    tie XScroll Scroll/Value
    group Nodes { }
  }
  symbol Box {
    g Position 1 2 0
    alias Point Position
    s Label "a \"quoted\" \\ text"
    text Label2 { s String "x" }
  }
  polygon Tri { pt 0 0 0 pt 1 0 0 pt 0 1 0 }
}
)";

// Uses EXPECT because ASSERT can't leave a function that returns a value. A refused text is
// reported with its error and gives null, so each caller asserts on the result. The caller owns
// the object and ends with Drop.
Object* Load(const char* text) {
    QString error;
    Object* o = LoadFromText(QByteArray(text), &error);
    EXPECT_TRUE(o) << error.toStdString();
    return o;
}

}  // namespace

TEST(Drawing, ReadsObjectsResourcesAliasesTiesAndPoints) {
    Object* top = Load(kSmall);
    ASSERT_TRUE(top);
    double v = 0;
    EXPECT_TRUE(GetD(top, "Area/ScaleValue", &v));
    EXPECT_EQ(v, 1.0);
    // The tie: the area's scroll value is the scroll group's.
    EXPECT_EQ(GetResource(top, "Area/XScroll").get(), GetResource(top, "Scroll/Value").get());
    // Written under one name and read back under the other, which works because both paths lead to
    // one shared attribute. 0.25 is exact in binary, so plain equality is enough.
    EXPECT_TRUE(SetD(top, "Scroll/Value", 0.25));
    EXPECT_TRUE(GetD(top, "Area/XScroll", &v));
    EXPECT_EQ(v, 0.25);
    // An alias is a second name for the same attribute, not a copy of its value, hence the
    // comparison of pointers.
    EXPECT_EQ(GetResource(top, "Box/Point").get(), GetResource(top, "Box/Position").get());
    QString s;
    EXPECT_TRUE(GetS(top, "Box/Label", &s));
    EXPECT_EQ(s, QStringLiteral("a \"quoted\" \\ text"));
    EXPECT_EQ(FindObject(top, "Tri")->points.size(), 3u);
    EXPECT_EQ(FindObject(top, "Box/Label2")->type, ObjType::Text);
    EXPECT_EQ(FindObject(top, "Nope"), nullptr);
    EXPECT_EQ(GetResource(top, "Box/Nope"), nullptr);
    // Setting a name that doesn't exist reports false, so a mistyped path shows up in the result.
    EXPECT_FALSE(SetD(top, "Box/Nope", 1));
    Drop(top);
}

// Each damaged text must give null together with a message. The row name is printed on failure,
// since the texts alone are hard to tell apart.
TEST(Drawing, RefusesDamagedText) {
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"no kind", "thing Top { }"},
        {"unknown entry", "group Top { q x 1 }"},
        {"unterminated text", "group Top { s a \"open\n }"},
        {"bad number", "group Top { d a 1x }"},
        {"missing brace", "group Top { d a 1"},
        {"unquoted text", "group Top { s a plain }"},
        {"text missing at the end", "group Top { s a"},
        {"text missing after a comment", "group Top { s a # no text"},
        {"alias of nothing", "group Top { alias a b }"},
        {"tie to nothing", "group Top { tie a Missing/Value }"},
        {"text after", "group Top { } group Other { }"},
        {"too deep", std::string(70 * 10, ' ')},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        // The spaces in the table only hold the row's place. The real text is 70 nested groups
        // with all 70 braces closed, so the depth is the only thing left to refuse.
        if (std::string(c.name) == "too deep") {
            text.clear();
            for (int i = 0; i < 70; ++i) text += "group g { ";
            for (int i = 0; i < 70; ++i) text += "} ";
        }
        // A fresh string for each case, so a message left by an earlier row can't satisfy the
        // check below.
        QString error;
        EXPECT_EQ(LoadFromText(QByteArray::fromStdString(text), &error), nullptr) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
    QString error;
    EXPECT_EQ(LoadFromFile(QStringLiteral("/nonexistent/drawing.txt"), &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
}

TEST(Drawing, CopiesKeepInnerSharingAndOutsideTies) {
    Object* top = Load(kSmall);
    ASSERT_TRUE(top);
    Object* box = FindObject(top, "Box");
    // A resource of the box tied to one outside it.
    ASSERT_TRUE(Constrain(box, "Label", GetResource(top, "Scroll/Value")));
    // Taken after the tie, so the box now holds two kinds of sharing: Point and Position inside
    // it, and Label with the scroll group outside it. The copy must rebuild the first among its
    // own attributes and keep the second as it is.
    Object* copy = Copy(box);
    EXPECT_NE(GetResource(copy, "Position").get(), GetResource(box, "Position").get());
    EXPECT_EQ(GetResource(copy, "Point").get(), GetResource(copy, "Position").get());
    EXPECT_EQ(GetResource(copy, "Label").get(), GetResource(top, "Scroll/Value").get());
    // Moves only the copy: the box must still read x = 1 from the text, not 5.
    EXPECT_TRUE(SetG(copy, "Position", 5, 6, 0));
    double x, y, z;
    EXPECT_TRUE(GetG(box, "Position", &x, &y, &z));
    EXPECT_EQ(x, 1.0);
    // Tying the copy's "Point" to the box's position moves both of its names over.
    ASSERT_TRUE(Constrain(copy, "Point", GetResource(box, "Position")));
    EXPECT_EQ(GetResource(copy, "Position").get(), GetResource(box, "Position").get());
    EXPECT_FALSE(Constrain(copy, "Missing", GetResource(box, "Position")));
    Drop(copy);
    Drop(top);
}

// Follows the reference counts: Create leaves one with the caller, the container takes its own
// when an object is added, and deleting from the container gives that one back.
TEST(Drawing, ContainersStackAndCountReferences) {
    Object* group = Create(ObjType::Group, "g");
    Object* a = Create(ObjType::Polygon, "a");
    Object* b = Create(ObjType::Polygon, "b");
    Object* c = Create(ObjType::Polygon, "c");
    AddObject(group, a, kAddAtEnd);
    AddObject(group, b, kAddAtEnd);
    // Added last but at the front, so the order becomes c, a, b.
    AddObject(group, c, kAddAtFront);
    for (Object* o : {a, b, c}) Drop(o);  // the group holds them now
    ASSERT_EQ(ElementCount(group), 3);
    EXPECT_EQ(Element(group, 0), c);
    EXPECT_EQ(Element(group, 1), a);
    EXPECT_EQ(Element(group, 2), b);
    EXPECT_EQ(Parent(a), group);
    EXPECT_EQ(Element(group, 3), nullptr);
    Object* stranger = Create(ObjType::Group);
    // Deleting an object the group doesn't hold is refused and leaves the caller's reference
    // alone, so the stranger still needs its Drop.
    EXPECT_FALSE(DeleteObject(group, stranger));
    Drop(stranger);
    // Without this second reference the deletion below would release the last one, and reading
    // a->refs afterwards would touch a freed object.
    Reference(a);
    EXPECT_TRUE(DeleteObject(group, a));
    EXPECT_EQ(ElementCount(group), 2);
    EXPECT_EQ(a->refs, 1);  // our own reference keeps it
    Drop(a);
    // Two points make 0 and 1 the valid indexes, so tying index 2 is refused. The pointer c is
    // still good here because the group holds it.
    SetPointCount(c, 2);
    EXPECT_TRUE(ConstrainPoint(c, 1, PointAt(c, 0)));
    EXPECT_FALSE(ConstrainPoint(c, 2, PointAt(c, 0)));
    EXPECT_EQ(PointAt(c, 0).get(), PointAt(c, 1).get());
    Drop(group);
}

// Runs on the drawing file from the source tree, so an edit there that changes the pan, the scale
// or a name listed below fails here.
TEST(Drawing, MapAreaTransform) {
    QFile f(QStringLiteral(TAV_SOURCE_DIR "/qb/display/drawing/mapdrawing.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString error;
    Object* top = LoadFromText(f.readAll(), &error);
    ASSERT_TRUE(top) << error.toStdString();
    // No widget exists to give the top viewport its size, so the test sets the 800 x 400 pixels
    // that the expected positions rely on.
    EnsureResource(top, "Width", Attr::Number)->d = 800;
    EnsureResource(top, "Height", Attr::Number)->d = 400;
    Object* array = FindObject(top, "MapArea/Array");
    ASSERT_TRUE(array);
    // Zoom 1, scrolled to the north-west: a map unit is a pixel from the top-left corner.
    EXPECT_EQ(DrawingMatrix(array).map(QPointF(100, -100)), QPointF(100, 100));
    // Zoom 2 with half the map to pan, scrolled half way east and to the south edge.
    SetD(top, "MapArea/ScaleValue", 2);
    SetD(top, "MapArea/XPanDist", -400);
    SetD(top, "MapArea/YPanDist", 200);
    SetD(top, "HorizScroll/Value", 0.5);
    SetD(top, "VertScroll/Value", 0);
    // Map y runs negative to the south, pixel y grows downwards. At zoom 2 the point lies at (600,
    // 400) on a 1600 x 800 map. Half of the 800 extra pixels of width and all 400 of height are
    // scrolled away, which leaves (200, 0).
    EXPECT_EQ(DrawingMatrix(array).map(QPointF(300, -200)), QPointF(200, 0));
    EXPECT_EQ(DrawingMatrix(array).map(QPointF(200, -400)), QPointF(0, 400));
    // The top viewport itself is in pixels.
    EXPECT_TRUE(DrawingMatrix(top).isIdentity());
    for (const char* path : {"MapArea/DrawArea/MapGroup", "MapArea/DrawArea/NodeGroup", "NodesTemplate/Bar/Element/FillColor",
                             "NodesTemplate/Edge/ArcFrame/CPArray", "NodesTemplate/Edge/Line2/RenderingAttr/ArrowType"})
        EXPECT_TRUE(FindObject(top, path) || GetResource(top, path)) << path;
    // Paths may name an object or a resource, so finding either one is enough.
    Drop(top);
}
