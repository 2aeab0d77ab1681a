// Events of the scenario tree. An event owns its find-and-replace queries: a copy copies them, an
// update hands them over, and only the event that holds a query frees it.
#include "scenario/event.h"

#include <cstring>

#include "kernel/fieldvariants.h"
#include "kernel/matchrecords.h"
#include "kernel/records.h"

namespace scen {

namespace {
// Keeps an event's description, import paths and find-and-replace queries, and settles who frees
// each query. Queries are raw pointers: those added or set belong to the event until they are
// released, replaced or removed, while copying makes separate ones. The display texts are kept in
// maps by query name, beside the query list.
const QString kEscapedLineFeed = QStringLiteral("\\\\n");
}

// Empty parts are kept so that consecutive line feeds survive: two in a row become two escape
// sequences in a row.
QString EscapeDescription(const QString& description) {
    if (description.isEmpty()) return description;
    return description.split(QLatin1Char('\n'), Qt::KeepEmptyParts).join(kEscapedLineFeed);
}

// Only the full sequence of two backslashes and n is turned back; a single backslash before n
// stays as text.
QString UnescapeDescription(const QString& text) {
    if (text.isEmpty()) return text;
    return text.split(kEscapedLineFeed, Qt::KeepEmptyParts).join(QLatin1Char('\n'));
}

Event::Event(const QString& name, uint32_t type, const QString& description)
    : ModelTreeComponent(name), description_(description), type_(type) {}

Event::Event(const Event& other)
    : ModelTreeComponent(other.name()),
      description_(other.description_),
      type_(other.type_),
      importFiles_(other.importFiles_),
      matchValues_(other.matchValues_),
      changeValues_(other.changeValues_) {
    // The other members copy by value, but copying this list would leave two events freeing the
    // same queries.
    copyFindReplaceQueries(other.queries_);
}

Event::~Event() { freeQueries(); }

void Event::freeQueries() {
    for (MatchChange* query : queries_) DeleteMatchChange(&query);
    queries_.clear();
}

QString Event::escapedDescription() const { return EscapeDescription(description_); }
void Event::setDescriptionFromText(const QString& text) { description_ = UnescapeDescription(text); }

// Queries found in both lists survive, so a caller may pass back a reordered or shortened
// findReplaceQueries().
void Event::setFindReplaceQueries(const QList<MatchChange*>& queries) {
    for (MatchChange* held : queries_)
        if (!queries.contains(held)) DeleteMatchChange(&held);
    queries_ = queries;
}

QList<MatchChange*> Event::releaseFindReplaceQueries() {
    QList<MatchChange*> queries;
    queries.swap(queries_);
    return queries;
}

// The copies are made before the held queries are freed, so the event's own list is a valid
// argument. A query that yields no copy is left out.
void Event::copyFindReplaceQueries(const QList<MatchChange*>& queries) {
    QList<MatchChange*> copies;
    for (const MatchChange* query : queries)
        if (MatchChange* copy = CopyMatchChange(query)) copies.append(copy);
    freeQueries();
    queries_ = copies;
}

// A missing name compares as empty text. After a merge the caller's pointer is dead, so it must
// not be used once this returns.
bool Event::addFindReplaceQuery(MatchChange* query) {
    if (query == nullptr) return false;
    for (MatchChange* held : queries_) {
        if (held == query) return true;
        const char* a = held->name ? held->name : "";
        const char* b = query->name ? query->name : "";
        if (std::strcmp(a, b) != 0) continue;
        // The held query takes the new records; a record both share stays as it is.
        if (query->matchRecord != nullptr && query->matchRecord != held->matchRecord) {
            DeleteMatchChangeRecord(held->matchRecord, FieldListMatch);
            held->matchRecord = query->matchRecord;
        }
        if (query->changeRecord != nullptr && query->changeRecord != held->changeRecord) {
            DeleteMatchChangeRecord(held->changeRecord, FieldListChange);
            held->changeRecord = query->changeRecord;
        }
        // Detaches the records first, because the held query now owns them and deleting this one
        // must not free them.
        query->matchRecord = nullptr;
        query->changeRecord = nullptr;
        DeleteMatchChange(&query);
        return true;
    }
    queries_.append(query);
    return true;
}

bool Event::removeFindReplaceQuery(const QString& name) {
    for (int i = 0; i < queries_.size(); ++i) {
        MatchChange* query = queries_[i];
        if (QString::fromUtf8(query->name ? query->name : "") != name) continue;
        // Taken off the list before it is freed, so the list holds no dead pointer.
        queries_.removeAt(i);
        matchValues_.remove(name);
        changeValues_.remove(name);
        DeleteMatchChange(&query);
        return true;
    }
    return false;
}

bool Event::addImportFile(const QString& path) {
    if (importFiles_.contains(path)) return false;
    importFiles_.append(path);
    return true;
}

}  // namespace scen
