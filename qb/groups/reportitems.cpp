// Report items: their command-file lines and their pattern roots.
#include "groups/reportitems.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include "kernel/modelroot.h"
#include "symfile/modelroots.h"
#include "symfile/symreports.h"

// Writes the model tree's report items as command-file lines and manages the pattern root each
// item carries. An item that owns its root creates and destroys it, while one built without
// ownership starts with a null root and merely drops whatever pointer it was given. Saving runs
// down from a group, which puts its own line ahead of the lines that name it.
ModelQuery::ModelQuery(const QString& path) : ModelQuery(path, true) {}

ModelQuery::ModelQuery(const QString& path, bool owns) : ModelTreeComponent(path), ownsRoot(owns) {
    if (ownsRoot) CreateModelRoot(root);
}

ModelQuery::~ModelQuery() {
    // A root that is not owned is shared with another item, so freeing it here would leave that
    // item with a dangling pointer.
    if (ownsRoot && root != nullptr && root != CurrentModelRoot()) DestroyModelRoot(root);
    root = nullptr;
}

void ModelQuery::save(SaveFileManager* manager) {
    // constData points into these arrays, so they are named variables that outlive the calls in
    // the loop.
    const QByteArray path = name_.toUtf8();
    const QByteArray display = displayName.toUtf8();
    for (ModelTreeGroup* g : parents_) {
        const QByteArray group = g->name().toUtf8();
        SymSaveReport(manager, path.constData(), display.constData(), group.constData(), active);
    }
}

bool ModelQuery::renameFile(const QString& oldPath, const QString&) {
    return oldPath == QDir::toNativeSeparators(name_);
}

bool ModelQuery::fileExists() const { return !name_.isEmpty() && QFileInfo::exists(name_); }

bool ModelQuery::isUntitled() const {
    // Either case: names given by earlier versions began with a capital ("Untitled_1.smt").
    return QFileInfo(name_).fileName().startsWith(QCoreApplication::translate("QObject", "untitled"),
                                                  Qt::CaseInsensitive);
}

ModelQueryGroup::ModelQueryGroup(const QString& name, const QString& description)
    : ModelTreeGroup(name, description) {
    CreateModelRoot(root);
}

ModelQueryGroup::~ModelQueryGroup() {
    if (root != nullptr && root != CurrentModelRoot()) DestroyModelRoot(root);
}

void ModelQueryGroup::save(SaveFileManager* manager) {
    if (parentCount() > 0) {
        const QByteArray name = name_.toUtf8();
        const QByteArray description = description_.toUtf8();
        const QByteArray parent = parentAt(0)->name().toUtf8();
        SymSaveReportGroup(manager, name.constData(), parent.constData(), description.constData());
    }
    const QByteArray group = name_.toUtf8();
    for (ModelTreeComponent* c : children_) {
        // Reports are written here instead of through their own save, which emits one line per
        // parent: a report in two groups would otherwise come out four times, not twice.
        if (auto* q = dynamic_cast<ModelQuery*>(c)) {
            const QByteArray path = q->name().toUtf8();
            const QByteArray display = q->displayName.toUtf8();
            SymSaveReport(manager, path.constData(), display.constData(), group.constData(), q->active);
        } else {
            c->save(manager);
        }
    }
}
