// The drawing object tree: references, resources by path, copies, ties, containers, the viewport
// transform and the reader of the drawing text format (format in drawing.h).
#include "display/drawing/drawing.h"

#include <QtCore/QFile>
#include <QtWidgets/QGraphicsItem>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <functional>
#include <map>

namespace drawing {

namespace {

// Releases the graphics items of the object and its descendants (children first: their items are
// children of the object's item).
void ReleaseItems(Object* object) {
    for (Object* child : object->children) ReleaseItems(child);
    delete object->item;
    // Cleared because the object may outlive its item; SyncTree then sees null and makes a new
    // one.
    object->item = nullptr;
}

// Empty components are dropped: "/a//b/" gives "a" and "b", while "" and "/" give an empty list.
std::vector<std::string> SplitPath(const char* path) {
    std::vector<std::string> parts;
    std::string current;
    for (const char* p = path; *p; ++p) {
        if (*p == '/') {
            if (!current.empty()) parts.push_back(current);
            current.clear();
        } else {
            current += *p;
        }
    }
    if (!current.empty()) parts.push_back(current);
    return parts;
}

// The first child with the name wins, so a later sibling of the same name cannot be reached by
// path.
Object* Child(const Object* object, const std::string& name) {
    for (Object* c : object->children)
        if (c->name == name) return c;
    return nullptr;
}

// The result points into the attrs vector. Appending to attrs may move the slots, so the pointer
// must not be kept across an emplace_back.
AttrPtr* OwnSlot(Object* object, const std::string& name) {
    for (auto& [n, a] : object->attrs)
        if (n == name) return &a;
    return nullptr;
}

// Slots are matched by the address of the resource, not by name, so aliases and ties are replaced
// along with the slot that was asked for. The caller has to keep the old resource alive until the
// walk ends.
void ReplaceEverywhere(Object* object, const Attr* old, const AttrPtr& to) {
    for (auto& [n, a] : object->attrs)
        if (a.get() == old) a = to;
    for (AttrPtr& p : object->points)
        if (p.get() == old) p = to;
    for (Object* c : object->children) ReplaceEverywhere(c, old, to);
}

using AttrMap = std::map<const Attr*, AttrPtr>;

// Resources of the original are copied once each; a resource met again maps to the same copy.
AttrPtr CopyAttr(const AttrPtr& a, AttrMap& seen) {
    if (!a) return a;
    // Copy enters resources held outside the tree as mapped to themselves, so this lookup also
    // returns those unchanged and the tie survives.
    auto it = seen.find(a.get());
    if (it != seen.end()) return it->second;
    auto copy = std::make_shared<Attr>(*a);
    seen.emplace(a.get(), copy);
    return copy;
}

// Collects every resource held inside the subtree, so ties to the outside can be told apart.
void CollectInside(const Object* object, std::map<const Attr*, int>& owned) {
    // Slots are counted, not distinct resources: a resource with one alias counts 2, which matches
    // its share of the pointer's use count.
    for (const auto& [n, a] : object->attrs) owned[a.get()]++;
    for (const AttrPtr& p : object->points) owned[p.get()]++;
    for (const Object* c : object->children) CollectInside(c, owned);
}

// The copy starts with one reference, no parent and no graphics item, whatever the original has.
// Resources go through the shared map, so two slots that held one resource do so again in the
// copy.
Object* CopyTree(const Object* object, AttrMap& seen) {
    auto* copy = new Object(object->type, object->name);
    for (const auto& [n, a] : object->attrs) copy->attrs.emplace_back(n, CopyAttr(a, seen));
    for (const AttrPtr& p : object->points) copy->points.push_back(CopyAttr(p, seen));
    for (const Object* c : object->children) {
        Object* cc = CopyTree(c, seen);
        // The child is linked by hand instead of through AddObject, so the reference it was
        // created with becomes the container's and no Drop is needed.
        cc->parent = copy;
        copy->children.push_back(cc);
    }
    return copy;
}

// ---- The text reader.

struct Reader {
    // The reader only points into the caller's text, which has to stay unchanged while it is being
    // read.
    const char* p;
    const char* end;
    int line = 1;
    QString error;
    // Each entry holds the object, the name of its resource and the path to tie it to. The object
    // pointers are not counted references, so they may be followed only if the whole tree was
    // loaded.
    std::vector<std::pair<Object*, std::pair<std::string, std::string>>> ties;

    // Moves past blanks and comments. A comment stops in front of its newline, so the next round
    // counts that line too.
    void skip() {
        while (p < end) {
            if (*p == '\n') {
                ++line;
                ++p;
            } else if (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\f') {
                ++p;
            } else if (*p == '#') {
                while (p < end && *p != '\n') ++p;
            } else {
                break;
            }
        }
    }
    bool fail(const QString& what) {
        // The first message is kept, so an outer level that fails as a consequence cannot hide the
        // real cause. The false result lets callers write "return fail(...)".
        if (error.isEmpty()) error = QStringLiteral("line %1: %2").arg(line).arg(what);
        return false;
    }
    // A word, a brace or a quoted text (quoted: true).
    bool token(std::string* out, bool* quoted = nullptr) {
        skip();
        out->clear();
        if (quoted) *quoted = false;
        // The end of the input returns false without a message, unlike an unterminated text. The
        // caller decides whether the end was expected there.
        if (p >= end) return false;
        if (*p == '{' || *p == '}') {
            *out = std::string(1, *p++);
            return true;
        }
        if (*p == '"') {
            ++p;
            while (p < end && *p != '"') {
                if (*p == '\n') return fail(QStringLiteral("unterminated text"));
                // A backslash takes the next character literally, so \" gives a quote and \n gives
                // the letter n, not a line break.
                if (*p == '\\' && p + 1 < end) ++p;
                *out += *p++;
            }
            if (p >= end) return fail(QStringLiteral("unterminated text"));
            ++p;
            // This is how an "s" entry tells a quoted text from a bare word, since the quotes
            // themselves are not stored.
            if (quoted) *quoted = true;
            return true;
        }
        while (p < end && !std::strchr(" \t\r\n\f{}\"#", *p)) *out += *p++;
        return true;
    }
    bool number(double* value) {
        std::string t;
        if (!token(&t) || t.empty()) return fail(QStringLiteral("number expected"));
        // from_chars ignores the locale and accepts no leading plus sign. The whole token has to
        // be used up, so "1.5x" is rejected instead of being read as 1.5.
        const auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), *value);
        if (ec != std::errc() || ptr != t.data() + t.size()) return fail(QStringLiteral("bad number \"%1\"").arg(t.c_str()));
        return true;
    }
    bool word(std::string* out) {
        // Braces are refused here so that a forgotten name is reported at once and does not
        // swallow the start or end of a block.
        if (!token(out) || out->empty() || *out == "{" || *out == "}") return fail(QStringLiteral("name expected"));
        return true;
    }

    static bool KindOf(const std::string& w, ObjType* type) {
        static const std::pair<const char*, ObjType> kKinds[] = {
            {"viewport", ObjType::Viewport}, {"group", ObjType::Group}, {"polygon", ObjType::Polygon},
            {"symbol", ObjType::Symbol},     {"edge", ObjType::Edge},   {"text", ObjType::Text},
            {"points", ObjType::Points}};
        for (const auto& [k, t] : kKinds)
            if (w == k) {
                *type = t;
                return true;
            }
        return false;
    }

    // Reads "<name> { ... }" of an object of the given kind.
    Object* object(ObjType type, int depth) {
        // Nested objects are read by recursion, and this bounds the stack a text can use. The top
        // object has depth 0, so 65 levels load and the next one fails.
        if (depth > 64) {
            fail(QStringLiteral("objects nested too deep"));
            return nullptr;
        }
        std::string name, t;
        if (!word(&name)) return nullptr;
        if (!token(&t) || t != "{") {
            fail(QStringLiteral("\"{\" expected"));
            return nullptr;
        }
        // From here on a failing exit has to drop the object, which also frees the children
        // already attached to it.
        auto* obj = new Object(type, name);
        for (;;) {
            if (!token(&t)) {
                fail(QStringLiteral("\"}\" expected"));
                Drop(obj);
                return nullptr;
            }
            if (t == "}") return obj;
            ObjType childType;
            bool ok = true;
            if (t == "d") {
                std::string n;
                double v;
                ok = word(&n) && number(&v);
                // An entry that repeats a name writes into the existing resource, so the last
                // value counts, and an alias made in between sees it too.
                if (ok) EnsureResource(obj, n.c_str(), Attr::Number)->d = v;
            } else if (t == "s") {
                std::string n, v;
                bool quoted = false;
                // The text may be missing at the very end of the input: that says why too.
                ok = word(&n) && ((token(&v, &quoted) && quoted) || fail(QStringLiteral("quoted text expected")));
                if (ok) EnsureResource(obj, n.c_str(), Attr::Text)->s = QString::fromUtf8(v.c_str());
            } else if (t == "g") {
                std::string n;
                double x, y, z;
                ok = word(&n) && number(&x) && number(&y) && number(&z);
                if (ok) {
                    AttrPtr a = EnsureResource(obj, n.c_str(), Attr::Point);
                    a->g[0] = x;
                    a->g[1] = y;
                    a->g[2] = z;
                }
            } else if (t == "pt") {
                double x, y, z;
                ok = number(&x) && number(&y) && number(&z);
                if (ok) {
                    auto a = std::make_shared<Attr>();
                    a->kind = Attr::Point;
                    a->g[0] = x;
                    a->g[1] = y;
                    a->g[2] = z;
                    obj->points.push_back(a);
                }
            } else if (t == "alias") {
                std::string n, target;
                ok = word(&n) && word(&target);
                // The target is looked up at once, so it must be declared earlier in the same
                // object. Both names then hold one resource, and a change through either shows in
                // both.
                AttrPtr* slot = ok ? OwnSlot(obj, target) : nullptr;
                if (ok && !slot) ok = fail(QStringLiteral("no resource \"%1\" to alias").arg(target.c_str()));
                if (ok) obj->attrs.emplace_back(n, *slot);
            } else if (t == "tie") {
                std::string n, path;
                ok = word(&n) && word(&path);
                // Only noted for now, because the path may lead to an object further down in the
                // text.
                if (ok) ties.push_back({obj, {n, path}});
            } else if (KindOf(t, &childType)) {
                Object* child = object(childType, depth + 1);
                ok = child != nullptr;
                // The child arrives with one reference, AddObject raises it to two and Drop brings
                // it back to one, leaving the container as the only holder.
                if (ok) AddObject(obj, child, kAddAtEnd), Drop(child);
            } else {
                ok = fail(QStringLiteral("unknown entry \"%1\"").arg(t.c_str()));
            }
            if (!ok) {
                Drop(obj);
                return nullptr;
            }
        }
    }
};

}  // namespace

Object::~Object() {
    // The items of the whole subtree go before the children are dropped: a child with other
    // references survives, but its item hangs below this one and must not.
    ReleaseItems(this);
    for (Object* c : children) {
        // A surviving child must not point to the freed parent, which walks such as
        // EnclosingViewport would follow.
        c->parent = nullptr;
        Drop(c);
    }
}

Object* Create(ObjType type, const char* name) { return new Object(type, name ? name : ""); }

Object* Reference(Object* object) {
    // Null passes through, so the result can be stored directly, as setViewport does.
    if (object) ++object->refs;
    return object;
}

void Drop(Object* object) {
    if (object && --object->refs <= 0) delete object;
}

Object* LoadFromText(const QByteArray& text, QString* error) {
    Reader r{text.constData(), text.constData() + text.size(), 1, QString(), {}};
    std::string t;
    ObjType type;
    Object* top = nullptr;
    // An empty input and an unknown first word both end here; if the reader has already noted an
    // error, that message stays.
    if (!r.token(&t) || !Reader::KindOf(t, &type)) r.fail(QStringLiteral("a drawing object expected"));
    else top = r.object(type, 0);
    if (top) {
        std::string rest;
        // Only blanks and comments may follow the closing brace. An unterminated text returns
        // false here but has set the error itself, so it is caught below.
        if (r.token(&rest)) r.fail(QStringLiteral("text after the drawing"));
        for (auto& [obj, tie] : r.ties) {
            // Ties are applied in the order of the text, and each takes what the target slot holds
            // at that moment, including the result of an earlier tie.
            AttrPtr target = GetResource(top, tie.second.c_str());
            if (!target) {
                r.fail(QStringLiteral("tie to a missing resource \"%1\"").arg(tie.second.c_str()));
                break;
            }
            AttrPtr* slot = OwnSlot(obj, tie.first);
            // The slot's former resource is released; an alias of it keeps the old one, because
            // only this slot changes.
            if (slot) *slot = target;
            else obj->attrs.emplace_back(tie.first, target);
        }
    }
    // The error text alone decides the result, so a tree that was read completely is still dropped
    // when a tie fails. A null top is fine for Drop.
    if (!r.error.isEmpty()) {
        if (error) *error = r.error;
        Drop(top);
        return nullptr;
    }
    return top;
}

Object* LoadFromFile(const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("cannot open \"%1\"").arg(path);
        return nullptr;
    }
    return LoadFromText(f.readAll(), error);
}

Object* FindObject(Object* from, const char* path) {
    if (!from || !path) return nullptr;
    Object* at = from;
    // With an empty path the loop does not run and the starting object itself is the result.
    for (const std::string& part : SplitPath(path)) {
        at = Child(at, part);
        if (!at) return nullptr;
    }
    return at;
}

AttrPtr GetResource(Object* from, const char* path) {
    if (!from || !path) return nullptr;
    std::vector<std::string> parts = SplitPath(path);
    if (parts.empty()) return nullptr;
    Object* at = from;
    // Every part but the last names a child; the last one is looked up among the resources of the
    // object reached.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        at = Child(at, parts[i]);
        if (!at) return nullptr;
    }
    AttrPtr* slot = OwnSlot(at, parts.back());
    // The caller gets shared ownership, so the resource stays valid even if the slot is tied to
    // another one later.
    return slot ? *slot : nullptr;
}

AttrPtr EnsureResource(Object* object, const char* name, Attr::Kind kind) {
    // An existing resource is returned as it is; the requested kind matters only for a new one.
    if (AttrPtr* slot = OwnSlot(object, name)) return *slot;
    auto a = std::make_shared<Attr>();
    a->kind = kind;
    object->attrs.emplace_back(name, a);
    return a;
}

bool SetD(Object* from, const char* path, double value) {
    AttrPtr a = GetResource(from, path);
    if (!a) return false;
    // The value is written into the shared resource, so every slot tied to it changes as well.
    a->d = value;
    return true;
}

bool GetD(Object* from, const char* path, double* value) {
    AttrPtr a = GetResource(from, path);
    // The output keeps its value on a miss, so callers can preset a default, as DrawingMatrix does
    // with its scale of 1.
    if (!a) return false;
    *value = a->d;
    return true;
}

bool SetS(Object* from, const char* path, const QString& value) {
    AttrPtr a = GetResource(from, path);
    if (!a) return false;
    a->s = value;
    return true;
}

bool GetS(Object* from, const char* path, QString* value) {
    AttrPtr a = GetResource(from, path);
    if (!a) return false;
    *value = a->s;
    return true;
}

bool SetG(Object* from, const char* path, double x, double y, double z) {
    AttrPtr a = GetResource(from, path);
    if (!a) return false;
    a->g[0] = x;
    a->g[1] = y;
    a->g[2] = z;
    return true;
}

bool GetG(Object* from, const char* path, double* x, double* y, double* z) {
    AttrPtr a = GetResource(from, path);
    if (!a) return false;
    *x = a->g[0];
    *y = a->g[1];
    *z = a->g[2];
    return true;
}

Object* Copy(Object* object) {
    if (!object) return nullptr;
    // Resources tied to objects outside the copied tree stay shared with them.
    std::map<const Attr*, int> inside;
    CollectInside(object, inside);
    AttrMap seen;
    std::vector<std::pair<const Attr*, AttrPtr>> keep;
    // A resource is copied unless something outside holds it too: the use count exceeds the
    // number of slots inside the tree (plus the one held by `keep` below while checking).
    std::function<void(const Object*)> mark = [&](const Object* o) {
        // Suppose two slots in the tree hold a resource. With a use count of 2 nothing else holds
        // it and it gets copied; with 3 there is an outside holder and it stays shared. An AttrPtr
        // that a caller still keeps counts as such a holder.
        for (const auto& [n, a] : o->attrs)
            if (a && a.use_count() > inside[a.get()]) seen.emplace(a.get(), a);
        for (const AttrPtr& p : o->points)
            if (p && p.use_count() > inside[p.get()]) seen.emplace(p.get(), p);
        for (const Object* c : o->children) mark(c);
    };
    mark(object);
    // The marked resources are already in the map, so CopyTree duplicates only those belonging to
    // the tree alone.
    return CopyTree(object, seen);
}

bool Constrain(Object* object, const char* path, const AttrPtr& to) {
    // This pointer also keeps the old resource alive while its slots are overwritten one by one.
    AttrPtr old = GetResource(object, path);
    if (!old || !to) return false;
    if (old == to) return true;
    ReplaceEverywhere(object, old.get(), to);
    return true;
}

bool ConstrainPoint(Object* pointArray, int index, const AttrPtr& to) {
    if (!pointArray || !to || index < 0 || index >= static_cast<int>(pointArray->points.size())) return false;
    // Only this slot changes; other slots that held the old point keep it, unlike with Constrain.
    pointArray->points[static_cast<size_t>(index)] = to;
    return true;
}

void AddObject(Object* container, Object* object, int access) {
    if (!container || !object) return;
    // The container takes a reference of its own. The caller still owns the one from Create and
    // has to drop it when done.
    Reference(object);
    object->parent = container;
    // Any access code other than kAddAtFront appends.
    if (access == kAddAtFront) container->children.insert(container->children.begin(), object);
    else container->children.push_back(object);
}

bool DeleteObject(Object* container, Object* object) {
    if (!container || !object) return false;
    auto it = std::find(container->children.begin(), container->children.end(), object);
    if (it == container->children.end()) return false;
    container->children.erase(it);
    // The object may live on through other references, so its items are removed here and not left
    // to the destructor.
    ReleaseItems(object);
    object->parent = nullptr;
    // This may free the object, so nothing may touch it afterwards unless the caller holds a
    // reference.
    Drop(object);
    return true;
}

Object* Element(const Object* object, int index) {
    if (!object || index < 0 || index >= static_cast<int>(object->children.size())) return nullptr;
    return object->children[static_cast<size_t>(index)];
}

void SetPointCount(Object* object, int count) {
    if (!object || count < 0) return;
    // Points that remain keep their resources and ties. Growing adds empty pointers, which the
    // loop turns into points at the origin.
    object->points.resize(static_cast<size_t>(count));
    for (AttrPtr& p : object->points)
        if (!p) {
            p = std::make_shared<Attr>();
            p->kind = Attr::Point;
        }
}

AttrPtr PointAt(Object* object, int index) {
    if (!object || index < 0 || index >= static_cast<int>(object->points.size())) return nullptr;
    return object->points[static_cast<size_t>(index)];
}

Object* EnclosingViewport(Object* object) {
    for (Object* o = object; o; o = o->parent)
        if (o->type == ObjType::Viewport) return o;
    return nullptr;
}

void ViewportSize(Object* object, double* width, double* height) {
    Object* top = object;
    while (top && top->parent) top = top->parent;
    *width = *height = 0.0;
    // A missing size leaves the 0 set above.
    GetD(top, "Width", width);
    GetD(top, "Height", height);
}

QTransform DrawingMatrix(Object* object) {
    Object* vp = EnclosingViewport(object);
    // The top viewport is measured in pixels already, and an object outside any viewport has
    // nothing to map.
    if (!vp || !vp->parent) return QTransform();
    double w, h;
    ViewportSize(vp, &w, &h);
    double s = 1.0, xPan = 0.0, yPan = 0.0, xScroll = 0.0, yScroll = 0.0, xOrigin = 0.0, yOrigin = 0.0;
    GetD(vp, "ScaleValue", &s);
    GetD(vp, "XPanDist", &xPan);
    GetD(vp, "YPanDist", &yPan);
    GetD(vp, "XScroll", &xScroll);
    GetD(vp, "YScroll", &yScroll);
    GetD(vp, "XOrigin", &xOrigin);
    GetD(vp, "YOrigin", &yOrigin);
    // Also catches NaN, and keeps the division by the scale below valid.
    if (!(s > 0.0)) s = 1.0;
    // Left and top are the units shown at the upper left pixel. With scale 2, height 100 and the
    // rest 0, left is 0 and top is 50, so unit y 0 falls on pixel 100 and unit y 50 on pixel 0.
    const double left = xOrigin - xScroll * xPan;
    const double top = yOrigin + yScroll * yPan + h / s;
    // pixel x = (x - left) s, pixel y = (top - y) s
    return QTransform(s, 0.0, 0.0, -s, -left * s, top * s);
}

}  // namespace drawing
