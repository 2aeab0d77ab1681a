// The vector drawing layer the map view draws with: a tree of named drawing objects (viewports,
// groups, polygons, symbols, edges, texts, point arrays), each with named resources (numbers,
// texts, points) reached by path ("Line1/Color3"), loaded from a text drawing, copied from
// templates, with point ties, stacking order, counted references and a viewport transform. It
// knows nothing about the model; drawview.h shows a drawing in a Qt Graphics View.
//
// The drawing text format (one token stream; "#" starts a comment to the line end):
//   <kind> <name> { <entries> }     kind: viewport group polygon symbol edge text points
//   d <name> <number>               a number resource
//   s <name> "<text>"               a text resource (\" and \\ escapes)
//   g <name> <x> <y> <z>            a point or colour resource
//   alias <name> <resource>         a second name for a resource of the same object
//   tie <name> <path>               this object's resource <name> becomes the resource at <path>
//                                   (from the drawing's top object), resolved after loading
//   pt <x> <y> <z>                  appends a point to the object's point list
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtGui/QTransform>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class QGraphicsItem;

namespace drawing {

enum class ObjType { Viewport, Group, Polygon, Symbol, Edge, Text, Points };

// One resource value. Shared by every object slot tied to it.
struct Attr {
    enum Kind { Number, Text, Point } kind = Number;
    double d = 0.0;
    QString s;
    double g[3] = {0.0, 0.0, 0.0};
};
using AttrPtr = std::shared_ptr<Attr>;

// Access codes of AddObject: 1 appends at the end of the container's list (drawn last, on top),
// 2 inserts at its front (drawn first, beneath).
constexpr int kAddAtEnd = 1;
constexpr int kAddAtFront = 2;

class Object {
public:
    Object(ObjType type, std::string name) : type(type), name(std::move(name)) {}
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjType type;
    std::string name;
    Object* parent = nullptr;
    std::vector<std::pair<std::string, AttrPtr>> attrs;  // in declaration order
    std::vector<Object*> children;                       // each holds one reference of this object
    std::vector<AttrPtr> points;                         // polygons and point arrays
    int refs = 1;                                        // the creator's reference
    QGraphicsItem* item = nullptr;                       // while shown by a view
};

// Counted references: Create gives one; AddObject takes one for the container; Drop releases one
// and frees the object (with its children) at zero.
Object* Create(ObjType type, const char* name = "");
Object* Reference(Object* object);
void Drop(Object* object);

// Loading. Null with a message when the text is not a drawing.
Object* LoadFromText(const QByteArray& text, QString* error);
Object* LoadFromFile(const QString& path, QString* error);

// Objects and resources by path, relative to the object: "a/b/c" walks children by name, the last
// component names a child object (FindObject) or a resource (GetResource).
Object* FindObject(Object* from, const char* path);
AttrPtr GetResource(Object* from, const char* path);
// The resource of the object itself, created with the given kind when missing.
AttrPtr EnsureResource(Object* object, const char* name, Attr::Kind kind);

// Typed access; false when the path names no resource (nothing written).
bool SetD(Object* from, const char* path, double value);
bool GetD(Object* from, const char* path, double* value);
bool SetS(Object* from, const char* path, const QString& value);
bool GetS(Object* from, const char* path, QString* value);
bool SetG(Object* from, const char* path, double x, double y, double z);
bool GetG(Object* from, const char* path, double* x, double* y, double* z);

// A full copy (objects, resources, points); resources shared inside the original are shared the
// same way inside the copy, resources tied to the outside stay tied to the same resource.
Object* Copy(Object* object);

// Ties: every slot of the object and its descendants holding the resource at path now holds `to`.
bool Constrain(Object* object, const char* path, const AttrPtr& to);
// Point i of a polygon or point array becomes `to`.
bool ConstrainPoint(Object* pointArray, int index, const AttrPtr& to);

// Containers.
void AddObject(Object* container, Object* object, int access);
// Takes the object out of its container and drops the container's reference.
bool DeleteObject(Object* container, Object* object);
inline Object* Parent(const Object* object) { return object ? object->parent : nullptr; }
inline int ElementCount(const Object* object) { return object ? static_cast<int>(object->children.size()) : 0; }
Object* Element(const Object* object, int index);

// Point lists.
void SetPointCount(Object* object, int count);
AttrPtr PointAt(Object* object, int index);

// The nearest viewport of the object (itself when it is one), null when none.
Object* EnclosingViewport(Object* object);
// The transform from the drawing units of the object's viewport to the pixels of the top viewport
// (identity for the top viewport). Viewports other than the top fill their parent and follow their
// resources "ScaleValue" (pixels per unit), "XPanDist", "YPanDist", "XScroll", "YScroll" (0 to 1),
// "XOrigin" (left edge) and "YOrigin" (bottom edge, units grow upwards).
QTransform DrawingMatrix(Object* object);
// The size of the top viewport in pixels ("Width", "Height").
void ViewportSize(Object* object, double* width, double* height);

}  // namespace drawing
