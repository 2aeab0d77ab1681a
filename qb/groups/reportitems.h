// Report items of the model tree: a report (a saved report query file, ".smt") is a ModelQuery leaf
// named by its file path, carrying its pattern model root; report groups are ModelQueryGroup.
#pragma once

#include "groups/modeltree.h"

struct Root;

class ModelQuery final : public ModelTreeComponent {
public:
    // A new item with an empty root of its own (CreateModelRoot).
    explicit ModelQuery(const QString& path);
    // The record that mirrors the open report query shares the tree item's root: it owns none.
    ModelQuery(const QString& path, bool ownsRoot);
    // Destroys the item's own root unless it is the current model root (then the owner of the
    // current root releases it with the model).
    ~ModelQuery() override;

    // One "addreporttogroup" line per parent group, naming that group.
    void save(SaveFileManager* manager) override;
    // True when the old path is the item's own path in native separators.
    bool renameFile(const QString& oldPath, const QString& newName) override;

    bool fileExists() const;
    // The file name (after the last separator) begins with the translated "untitled".
    bool isUntitled() const;

    bool active = true;
    bool loaded = false;
    bool modified = false;
    bool open = false;
    bool hasOutput = false;
    Root* root = nullptr;
    QString displayName;
    bool ownsRoot = true;
};

class ModelQueryGroup final : public ModelTreeGroup {
public:
    ModelQueryGroup(const QString& name, const QString& description);
    ~ModelQueryGroup() override;
    // Its "addreportgroup" line (not for the root group, which has no parent), then its members'
    // lines naming this group and its subgroups' own blocks, in child order.
    void save(SaveFileManager* manager) override;
    Root* root = nullptr;
};
