// An event of the scenario tree (scen::Event): a named planned or unplanned change made of saved
// find-and-replace queries (MatchChange, model class 104) and model command files to import, with
// the display texts of each query's criteria and replacements.
#pragma once

#include <cstdint>

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include "groups/modeltree.h"

struct MatchChange;

namespace scen {

inline constexpr uint32_t kPlannedEvent = 0;
inline constexpr uint32_t kUnplannedEvent = 1;

// (field label, value text) of one criterion or replacement.
using ValuePairs = QList<QPair<QString, QString>>;
// Query name -> its pairs.
using ValueMap = QMap<QString, ValuePairs>;

class Event : public ModelTreeComponent {
public:
    Event(const QString& name, uint32_t type, const QString& description);
    // The copy has its own copies of the queries (and no parent groups).
    Event(const Event& other);
    Event& operator=(const Event&) = delete;
    // The event owns its queries: they go with it.
    ~Event() override;

    // The "addevent", "addeventmatch", "addeventchange" and "addeventimport" lines.
    void save(SaveFileManager* manager) override;

    uint32_t type() const { return type_; }
    const QString& description() const { return description_; }
    void setDescription(const QString& text) { description_ = text; }
    // Line feeds written as the three characters \\n (backslash, backslash, n); a null or empty
    // description unchanged.
    QString escapedDescription() const;
    void setDescriptionFromText(const QString& text);

    // The queries in application order; the event keeps owning them.
    QList<MatchChange*> findReplaceQueries() const { return queries_; }
    // The event takes the given queries over and frees those it held that are not among them.
    void setFindReplaceQueries(const QList<MatchChange*>& queries);
    // Hands the queries over to the caller, leaving the event without any.
    QList<MatchChange*> releaseFindReplaceQueries();
    // Frees the held queries and holds copies of the given ones.
    void copyFindReplaceQueries(const QList<MatchChange*>& queries);
    // False for null. A query of a name already held gives the held query its records (the held
    // one keeps its place) and is freed; otherwise the event keeps it.
    bool addFindReplaceQuery(MatchChange* query);
    // Frees the first query of the name and drops its texts; false when there is none.
    bool removeFindReplaceQuery(const QString& name);

    QStringList importFiles() const { return importFiles_; }
    void setImportFiles(const QStringList& files) { importFiles_ = files; }
    // False when the list holds exactly that path already.
    bool addImportFile(const QString& path);

    ValuePairs match(const QString& query) const { return matchValues_.value(query); }
    ValuePairs change(const QString& query) const { return changeValues_.value(query); }
    void setMatch(const QString& query, const ValuePairs& pairs) { matchValues_.insert(query, pairs); }
    void setChange(const QString& query, const ValuePairs& pairs) { changeValues_.insert(query, pairs); }
    void removeMatch(const QString& query) { matchValues_.remove(query); }
    void removeChange(const QString& query) { changeValues_.remove(query); }
    const ValueMap& matchMap() const { return matchValues_; }
    const ValueMap& changeMap() const { return changeValues_; }
    void setMatchMap(const ValueMap& map) { matchValues_ = map; }
    void setChangeMap(const ValueMap& map) { changeValues_ = map; }

private:
    void freeQueries();

    QString description_;
    uint32_t type_;
    QList<MatchChange*> queries_;
    QStringList importFiles_;
    ValueMap matchValues_;
    ValueMap changeValues_;
};

// The description forms shared by scenarios and events.
QString EscapeDescription(const QString& description);
QString UnescapeDescription(const QString& text);

}  // namespace scen
