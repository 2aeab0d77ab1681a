// Scenario and event records of the model command file and the "Event and Scenario Commands" of the
// script console. Line formats (values in double quotes; a `"` inside a name, a description or a path
// is written as `'`, since the reader cannot take it back):
//
//   addevent <eventName> "E" <eventType> "Planned|Unplanned" [<description> "a\\nb"]
//   addeventmatch <eventName> "E" <matchChangeName> "Q" [<type> "Class"] {match record fields}
//   addeventchange <eventName> "E" <matchChangeName> "Q" [<type> "Class"] {change record fields}
//   addeventimport <eventName> "E" <importName> "path"
//   addscenario <scenarioName> "S" [<description> "..."] <showInKpiView> "true" <runFromBaseline> "false"
//       <setAsBaseline> "false" <red> "0" <green> "170" <blue> "255"
//   addeventtoscenario <eventName> "E" <scenarioName> "S"
//   addeventperiodrangetoscenario <eventName> "E" <scenarioName> "S" <startPeriod> "P1" <endPeriod> "P3"
//   setscenariodemandseries <scenarioName> "S" <demandSeries> "Demand 2"
//   setscenariosafetystockseries <scenarioName> "S" <safetystockSeries> "Safety Stock 2"
//   addscenariostartscript "S" "path"      addscenarioendscript "S" "path"
//   addscenariosmart "S" "report"          addscenarioview "S" "view"
//   addscenariosolveres "S"  {23 KPI words}
//   addKPIConfiguration <scenarioIncludePenaltyCost> false <KPIChartType> 0 <KPICostsShown> 1023 <KPIPercentsShown> 15
#include "scenario/scenariofile.h"
#include "symfile/symfindqueries.h"

#include <QtCore/QCoreApplication>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include "console/graphmode.h"
#include "console/log.h"
#include "console/outputfile.h"
#include "console/scriptcommands.h"
#include "console/scriptids.h"
#include "console/shell.h"
#include "console/textutil.h"
#include "kernel/fields.h"
#include "kernel/fieldvariants.h"
#include "kernel/ls.h"
#include "kernel/matchrecords.h"
#include "kernel/modelroot.h"
#include "kernel/nodeclasses.h"
#include "console/paths.h"
#include "kernel/periods.h"
#include "kernel/records.h"
#include "scenario/event.h"
#include "scenario/riskmanager.h"
#include "scenario/scenario.h"
#include "symfile/filekind.h"
#include "symfile/filemanager.h"
#include "symfile/symcommands.h"
#include "symfile/symfields.h"
#include "symfile/symkeywords.h"
#include "symfile/symline.h"
#include "symfile/symlookup.h"
#include "symfile/symprolog.h"
#include "symfile/symsave.h"
#include "symfile/symwrite.h"
#include "kernel/tagtable.h"
#include "kernel/views.h"

using scen::Event;

namespace {

// ---- Writing.

// UTF-8 with double quotes as apostrophes: the value sits between double quotes.
QByteArray Q(const QString& text) {
    QString copy = text;
    copy.replace(QLatin1Char('"'), QLatin1Char('\''));
    return copy.toUtf8();
}

// A description as one word, its double quotes kept between other quotes where it can.
std::string DescriptionWord(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return SymQuotedWord(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

const char* Tag(uint32_t id) { return SSTagNames[id]; }
const char* TrueFalse(bool on) { return on ? "true" : "false"; }


// A field-list variant in force for a scope; the standard tables afterwards.
struct VariantScope {
    explicit VariantScope(int32_t kind) { UseFieldList(kind); }
    ~VariantScope() { UseStandardFieldList(); }
    VariantScope(const VariantScope&) = delete;
    VariantScope& operator=(const VariantScope&) = delete;
};

void WriteRecordFields(SaveFileManager* manager, LoadSave* record) {
    if (record == nullptr) return;
    QueryRecordAsWorking working(record);
    WriteBucketStat(manager, record);
    SymWriteFields(manager, record, 0, SymFieldCount(record), true);
    if (Bucket* b = QueryRecordFirstBucket(record)) {
        WriteBucketStat(manager, b);
        SymWriteFields(manager, b, 0, SymFieldCount(b), true);
    }
}

void WriteQueryLine(SaveFileManager* manager, const char* keyword, const QByteArray& event, const MatchChange* q,
                    LoadSave* record, int32_t variant) {
    SymPrintf(manager, "%s %s \"%s\" %s \"%s\"", keyword, Tag(Tag_eventName), event.constData(),
              Tag(Tag_matchChangeName), Q(QString::fromUtf8(q->name ? q->name : "")).constData());
    const char* className =
        q->objectClass >= 0 && q->objectClass < ClassCount ? LSTable()[q->objectClass].name : nullptr;
    if (className != nullptr && className[0] != 0) SymPrintf(manager, " %s \"%s\"", Tag(Tag_type), className);
    {
        VariantScope scope(variant);
        WriteRecordFields(manager, record);
    }
    SymPutc('\n', manager);
}

// ---- Reading.

RiskManager* Risk() { return RiskManager::instance(); }
bool Skipping() { return Risk()->skipScenarioCommands; }

// The trimmed value of the tag, or null (buffer emptied) when the line lacks it.
char* Value(char* buffer, int wordCount, char** words, uint32_t tag) {
    char* value = GetTagValue(buffer, wordCount, words, tag);
    return value ? TrimBlanks(value) : nullptr;
}

// The trimmed value of a free text (a description), whole: GetTagValue cuts a value at its buffer's
// size, and a description typed in a dialog runs longer. False when the line lacks the tag.
bool WholeValue(int wordCount, char** words, uint32_t tag, QString* text) {
    char buffer[kSymValueBufferSize];
    const char* value = GetTagValue(buffer, wordCount, words, tag);
    if (value == nullptr) return false;
    std::string whole(value);
    if (whole.size() == kSymValueBufferSize - 1) {
        const int at = FindTagWordFromEnd(tag, wordCount, words);
        if (at >= 1 && at + 1 < wordCount && std::strncmp(words[at + 1], value, whole.size()) == 0)
            whole = words[at + 1];
    }
    *text = QString::fromUtf8(TrimBlanks(whole.data()));
    return true;
}

// The trimmed value of a required tag; null after the "must be specified" warning.
char* Required(char* buffer, int wordCount, char** words, uint32_t tag) {
    char* value = Value(buffer, wordCount, words, tag);
    if (value == nullptr) SymReportMissingTag(Tag(tag));
    return value;
}

QString Text(const char* value) { return QString::fromUtf8(value ? value : ""); }

// A flag that only the text "false" (any case) clears.
bool FlagValue(int wordCount, char** words, uint32_t tag) {
    char buffer[kSymValueBufferSize];
    const char* value = Value(buffer, wordCount, words, tag);
    return value == nullptr || Text(value).toLower() != QLatin1String("false");
}

Period* NextPeriod(const Period* p) { return reinterpret_cast<Period*>(p->base.base.base.next); }

// The period of the exact name, else the one at the 1-based position of the index tag.
Period* RangePeriod(Root* root, int wordCount, char** words, uint32_t nameTag, uint32_t indexTag, bool* present,
                    bool* notFound) {
    char buffer[kSymValueBufferSize];
    *present = *notFound = false;
    if (const char* name = Value(buffer, wordCount, words, nameTag)) {
        *present = true;
        Period* p = FindPeriodByExactName(root, name);
        if (p == nullptr) {
            SymCannotFind(Tag(nameTag), name);
            *notFound = true;
        }
        return p;
    }
    if (const char* index = Value(buffer, wordCount, words, indexTag)) {
        *present = true;
        Period* p = GetPeriodByNumber(root, std::atoi(index));
        if (p == nullptr) {
            SymCannotFind(Tag(indexTag), index);
            *notFound = true;
        }
        return p;
    }
    return nullptr;
}

// The (label, value) pairs of the line's fields, for the event's display texts.
scen::ValuePairs LinePairs(int wordCount, char** words, const LoadSave* record) {
    scen::ValuePairs pairs;
    for (int i = 1; i + 1 < wordCount; i += 2) {
        const char* tag = words[i];
        const char* value = words[i + 1];
        if (std::strcmp(tag, Tag(Tag_type)) == 0 || std::strcmp(tag, Tag(Tag_eventName)) == 0 ||
            std::strcmp(tag, Tag(Tag_matchChangeName)) == 0)
            continue;
        if (std::strcmp(value, "undefined") == 0 || std::strcmp(value, "Ignore") == 0) continue;
        pairs.append({MatchFieldLabel(tag, record), Text(value)});
    }
    return pairs;
}

int32_t QueryClass(const char* type) {
    const int32_t classId = FindNodeClassByName(type);
    if (classId >= 0) return classId;
    return std::strcmp(type, LSTable()[ClassArc].name) == 0 ? ClassArc : -1;
}

void ReadRecordFields(LoadSave* record, int wordCount, char** words) {
    if (record == nullptr) return;
    QueryRecordAsWorking working(record);
    SymReadFields(record, wordCount, words, 0, SymFieldCount(record));
    if (Bucket* b = QueryRecordFirstBucket(record)) SymReadFields(b, wordCount, words, 0, SymFieldCount(b));
}

// A tag the query's record does not read is told as the other record lines tell it; the rest of
// the line is kept.
void WarnUnreadTags(LoadSave* record, int wordCount, char** words) {
    static const char* const kOwnTags[] = {SSTagNames[Tag_eventName], SSTagNames[Tag_matchChangeName],
                                           SSTagNames[Tag_type]};
    CheckUnrecognizedQueryTags(record, wordCount, words, kOwnTags, 3);
}

// "addeventmatch" (change false) and "addeventchange" (change true) once the names are known.
bool AddEventQuery(int wordCount, char** words, const char* eventName, const char* queryName, bool change) {
    char buffer[kSymValueBufferSize];
    const char* type = Required(buffer, wordCount, words, Tag_type);
    if (type == nullptr) return true;
    const int32_t classId = QueryClass(type);
    if (classId < 0) {
        SymLineMessage("Invalid node or arc type.", true);
        return false;
    }
    // The records this line deletes are the event's own, never nodes: the node index stays.
    SymNodeIndexKeptScope indexKept;
    // The held event is changed in place (a copy of it would copy every query it holds, for every
    // line); a line for an event that does not exist works on a copy of the empty one, which the
    // update then refuses with its message.
    Event* stored = Risk()->findEvent(Text(eventName));
    std::optional<Event> missing;
    if (stored == nullptr) missing.emplace(Risk()->eventRef(Text(eventName)));
    Event& event = stored != nullptr ? *stored : *missing;
    const QString name = Text(queryName);
    MatchChange* query = nullptr;
    VariantScope scope(change ? FieldListChange : FieldListMatch);
    if (!change) {
        query = NewMatchChange(queryName, classId);
        if (query == nullptr) return true;
        // Only the match side comes with this line; the change side of a held query stays.
        DeleteMatchChangeRecord(query->changeRecord, FieldListChange);
        query->changeRecord = nullptr;
        ReadRecordFields(query->matchRecord, wordCount, words);
        WarnUnreadTags(query->matchRecord, wordCount, words);
    } else {
        LoadSave* heldMatch = nullptr;
        for (MatchChange* held : event.findReplaceQueries())
            if (Text(held->name) == name) {
                // The two sides of a query are records of one class: a change of another type
                // than its match is refused (saved under the match's type, it would reload as
                // another record).
                if (held->objectClass != classId) {
                    SymLineMessage("Invalid node or arc type.", false);
                    return true;
                }
                heldMatch = held->matchRecord;
                break;
            }
        query = NewMatchChange(queryName, classId, heldMatch);
        if (query == nullptr) return true;
        ReadRecordFields(query->changeRecord, wordCount, words);
        WarnUnreadTags(query->changeRecord, wordCount, words);
    }
    const scen::ValuePairs pairs = LinePairs(wordCount, words, change ? query->changeRecord : query->matchRecord);
    event.addFindReplaceQuery(query);
    if (change)
        event.setChange(name, pairs);
    else
        event.setMatch(name, pairs);
    if (missing) Risk()->updateEvent(event);
    else SetModelModified(true);
    return true;
}

// ---- Script commands.

// Prepares the words as the reader prepares a command-file line.
void PrepareTagWords(int wordCount, char** words) {
    ClearReadMarks();
    SortTagPairs(wordCount, words);
    RenameOldTags(wordCount, words);
}

const char* Word(int argc, char** argv, int i) { return i < argc && argv[i] ? argv[i] : ""; }

// A failed command's line goes to the console (a redirection keeps it; a script run in the window
// shows no box for it) and to the log.
void Problem(const char* format, const char* first, const char* second = "") {
    ConsoleSay(format, first, second);
}

using TagHandler = bool (*)(Root*, int, char**);

// The tags as the commands' usage texts spell them, for the tags of the records.
void RenameUsageTags(int argc, char** argv) {
    static char runFromBaseline[] = "<runFromBaseline>", setAsBaseline[] = "<setAsBaseline>";
    static char demandSeries[] = "<demandSeries>", safetySeries[] = "<safetystockSeries>";
    const struct {
        const char* usage;
        char* tag;
    } kRenames[] = {{"<runFromBaseLine>", runFromBaseline}, {"<setAsBaseLine>", setAsBaseline},
                    {"<demandseries>", demandSeries}, {"<safetystockseries>", safetySeries}};
    for (int i = 1; i < argc; i += 2)
        for (const auto& r : kRenames)
            if (argv[i] != nullptr && std::strcmp(argv[i], r.usage) == 0) argv[i] = r.tag;
}

// A tag-pair command: the handler on the current model (a console started without one gets a new,
// empty model, as for the other records); one line written and logged on failure (a refused line, or
// one the handler warned about and ignored). A failure gives the handler's result (0) or 1, as the
// command's own result says; -1 under "-xrnflow".
// known: the tags the record reads (none given: not checked). A tag it does not read is passed over
// by the handler: told as the record commands tell it, and the command fails.
int RunTagCommand(TagHandler handler, const char* problem, int argc, char** argv, bool handlersResult,
                  std::initializer_list<uint32_t> known = {}) {
    RenameUsageTags(argc, argv);
    PrepareTagWords(argc, argv);
    // A handler that warns (a tag missing, a name not found) ignores the line: a failure as well.
    const SymCommandMessages messages(Word(argc, argv, 0));
    if (known.size() != 0)
        for (int i = 1; i < argc; i += 2) {
            bool found = false;
            for (uint32_t tag : known) found = found || std::strcmp(argv[i], SSTagNames[tag]) == 0;
            if (found) continue;
            SymLineMessageF(false, "Tag <%.349s> is not recognized.", argv[i]);
            // Told once: the record passes over the tags it was told about.
            MarkWordRead(i);
        }
    bool ok = false, ignored = false;
    {
        const SymCommandMessages handlerMessages(Word(argc, argv, 0));
        ok = handler(CurrentOrNewModelRoot(), argc, argv);
        ignored = handlerMessages.issued();
    }
    // The records the line edits are saved with the model: a scenario given an event or a series
    // is a change to keep, which the save prompts must know of (the readers, which share the
    // handlers, leave the mark to the load). A line the handler ignored changed nothing; one
    // with a tag it does not read had the others read.
    if (ok && !ignored) SetModelModified(true);
    if (ok && !messages.issued()) return 1;
    Problem(problem, Word(argc, argv, 2), Word(argc, argv, 4));
    return CommandFailure(handlersResult ? 0 : 1);
}

using ArgHandler = bool (*)(Root*, char**);

int RunArgCommand(ArgHandler handler, const char* problem, int argc, char** argv, bool handlersResult) {
    char* args[2] = {const_cast<char*>(Word(argc, argv, 1)), const_cast<char*>(Word(argc, argv, 2))};
    const bool ok = handler(CurrentModelRoot(), args);
    if (ok) {
        // A scenario's view, report or scripts are saved with the model, as the tag commands' records.
        SetModelModified(true);
        return 1;
    }
    Problem(problem, args[0], args[1]);
    return CommandFailure(handlersResult ? 0 : 1);
}

void RegisterScriptBodies() {
    using namespace script;
    SetScriptCommandBody(kAddEvent, [](int argc, char** argv) {
        return RunTagCommand(SymAddEvent, "Problems with addevent with name %s \n", argc, argv, false,
                             {Tag_eventName, Tag_eventType, Tag_description});
    });
    SetScriptCommandBody(kAddEventMatch, [](int argc, char** argv) {
        if (argc - 1 < 4) {
            std::fprintf(ConsoleOut(), "Too few parameters for addeventmatch\n");
            LogPrintf("Too few parameters for addeventmatch");
            return CommandFailure();
        }
        return RunTagCommand(SymAddEventMatch, "Problems with addeventmatch with name %s\n", argc, argv, false);
    });
    SetScriptCommandBody(kAddEventChange, [](int argc, char** argv) {
        return RunTagCommand(SymAddEventChange, "Problems with addeventchange with name %s \n", argc, argv, false);
    });
    SetScriptCommandBody(kAddEventImport, [](int argc, char** argv) {
        return RunTagCommand(SymAddEventImport, "Problems with addeventimport with name %s import %s\n", argc, argv,
                             false, {Tag_eventName, Tag_importName});
    });
    SetScriptCommandBody(kAddEventPeriodRangeToScenario, [](int argc, char** argv) {
        return RunTagCommand(SymAddEventPeriodRangeToScenario,
                             "Problems with addeventperiodrangetoscenario with name %s scenario %s\n", argc, argv,
                             false, {Tag_eventName, Tag_scenarioName, Tag_startPeriod, Tag_endPeriod});
    });
    SetScriptCommandBody(kAddEventToScenario, [](int argc, char** argv) {
        return RunTagCommand(SymAddEventToScenario, "Problems with addeventtoscenario with event %s scenario %s\n",
                             argc, argv, false, {Tag_eventName, Tag_scenarioName});
    });
    SetScriptCommandBody(kDeleteEvent, [](int argc, char** argv) {
        PrepareTagWords(argc, argv);
        const int result = ExecDeleteEvent(nullptr, argc, argv);
        if (result != 1) Problem("Problems with deleteevent with event %s \n", Word(argc, argv, 2));
        return result;
    });
    SetScriptCommandBody(kAddScenario, [](int argc, char** argv) {
        return RunTagCommand(SymAddScenario, "Problems with addscenario with scenario %s \n", argc, argv, true,
                             {Tag_scenarioName, Tag_description, Tag_showInKpiView, Tag_runFromBaseline, Tag_setAsBaseline,
                              Tag_red, Tag_green, Tag_blue});
    });
    SetScriptCommandBody(kAddScenarioSmart, [](int argc, char** argv) {
        const int result = RunArgCommand(SymAddScenarioSmart,
                                         "Problems with addscenariosmart with scenario %s and report %s\n", argc, argv, false);
        // A report that is not loaded, or whose file is gone, is passed over by the scenario: the
        // scenario would run without it, so the command says so and fails.
        scen::Scenario* scenario = Risk()->findScenario(Text(Word(argc, argv, 1)));
        if (scenario == nullptr || scenario->hasReport(Text(Word(argc, argv, 2)))) return result;
        Problem("Problems with addscenariosmart with scenario %s and report %s: no report query of that name is loaded.\n",
                Word(argc, argv, 1), Word(argc, argv, 2));
        return CommandFailure();
    });
    SetScriptCommandBody(kAddScenarioView, [](int argc, char** argv) {
        // A view the model does not hold is not applied when the scenario runs (only the log says so):
        // the command refuses it. An empty name clears the scenario's view.
        Root* root = CurrentModelRoot();
        const char* view = Word(argc, argv, 2);
        if (Risk()->scenarioExists(Text(Word(argc, argv, 1))) && view[0] != 0 &&
            (root == nullptr || FindViewByName(root, view) == nullptr)) {
            Problem("Problems with addscenarioview with scenario %s view %s: the model holds no view of that name.\n",
                    Word(argc, argv, 1), view);
            return CommandFailure(0);
        }
        return RunArgCommand(SymAddScenarioView, "Problems with addscenarioview with scenario %s view %s\n", argc,
                             argv, true);
    });
    SetScriptCommandBody(kAddScenarioSolveRes, [](int argc, char** argv) {
        // The handler tells a refused line and goes on (a model file reads on): the command fails.
        const SymCommandMessages messages(Word(argc, argv, 0));
        if (SymAddScenarioSolveRes(CurrentModelRoot(), argc, argv) && !messages.issued()) return 1;
        // The handler's warning reaches only the log: a batch that ends on it says why on the console.
        Problem("Problems with addscenariosolveres with scenario %s \n", Word(argc, argv, 1));
        return 0;
    });
    SetScriptCommandBody(kAddScenarioStartScript, [](int argc, char** argv) {
        return RunArgCommand(SymAddScenarioStartScript,
                             "Problems with addscenariostartscript with scenario %s and script %s\n", argc, argv, false);
    });
    SetScriptCommandBody(kAddScenarioEndScript, [](int argc, char** argv) {
        return RunArgCommand(SymAddScenarioEndScript,
                             "Problems with addscenarioendscript with scenario %s and script %s\n", argc, argv, false);
    });
    SetScriptCommandBody(kDuplicateScenario, [](int argc, char** argv) {
        if (Risk()->duplicateScenario(Text(Word(argc, argv, 1)))) return 1;
        Problem("Failed to duplicate scenario %s\n", Word(argc, argv, 1));
        return CommandFailure();
    });
    SetScriptCommandBody(kDeleteScenario, [](int argc, char** argv) {
        if (Risk()->deleteScenario(Text(Word(argc, argv, 1)))) return 1;
        Problem("Failed to delete scenario %s\n", Word(argc, argv, 1));
        return CommandFailure();
    });
    SetScriptCommandBody(kSelectScenario, [](int argc, char** argv) {
        if (Risk()->scenarioExists(Text(Word(argc, argv, 1)))) return 1;
        LogPrintf("Failed to find scenario %s", Word(argc, argv, 1));
        // The console says so as well: a user typing the name learns that nothing was selected.
        std::fprintf(ConsoleOut(), "Failed to find scenario %s\n", Word(argc, argv, 1));
        return CommandFailure();
    });
    SetScriptCommandBody(kPrintScenarios, [](int, char**) { return ExecPrintScenarios(); });
    SetScriptCommandBody(kExportScenarioKpis, ExecExportScenarioKpis);
    SetScriptCommandBody(kSetScenarioDemandSeries, [](int argc, char** argv) {
        return RunTagCommand(SymSetScenarioDemandSeries, "Problems with addscenariodemadnseries with name %s \n", argc,
                             argv, false, {Tag_scenarioName, Tag_demandSeries});
    });
    SetScriptCommandBody(kSetScenarioSafetyStockSeries, [](int argc, char** argv) {
        return RunTagCommand(SymSetScenarioSafetyStockSeries,
                             "Problems with addscenariosafetystockseries with name %s \n", argc, argv, false,
                             {Tag_scenarioName, Tag_safetystockSeries});
    });
}

}  // namespace

// ---- Writers.

namespace scen {

void SymSaveEvent(const Event& event, SaveFileManager* manager) {
    const QByteArray name = Q(event.name());
    SymPrintf(manager, "addevent %s \"%s\" %s \"%s\"", Tag(Tag_eventName), name.constData(), Tag(Tag_eventType),
              event.type() == kPlannedEvent ? "Planned" : "Unplanned");
    if (!event.description().isNull())
        SymPrintf(manager, " %s %s", Tag(Tag_description), DescriptionWord(event.escapedDescription()).c_str());
    SymPutc('\n', manager);
    for (const MatchChange* q : event.findReplaceQueries()) {
        WriteQueryLine(manager, "addeventmatch", name, q, q->matchRecord, FieldListMatch);
        // A query read without its change side has none: a line for it would reload as a change of
        // default values.
        if (q->changeRecord != nullptr)
            WriteQueryLine(manager, "addeventchange", name, q, q->changeRecord, FieldListChange);
    }
    for (const QString& file : event.importFiles()) {
        SymPrintf(manager, "addeventimport %s \"%s\" %s \"%s\"\n", Tag(Tag_eventName), name.constData(),
                  Tag(Tag_importName), Q(file).constData());
    }
    UseStandardFieldList();
    manager->endGroup();
}

void SymSaveScenario(const scen::Scenario& scenario, SaveFileManager* manager) {
    const QByteArray name = Q(scenario.name());
    SymPrintf(manager, "addscenario %s \"%s\"", Tag(Tag_scenarioName), name.constData());
    if (!scenario.description().isNull())
        SymPrintf(manager, " %s %s", Tag(Tag_description), DescriptionWord(scenario.escapedDescription()).c_str());
    const ChartColor& c = scenario.color();
    SymPrintf(manager, " %s \"%s\" %s \"%s\" %s \"%s\" %s \"%d\" %s \"%d\" %s \"%d\"", Tag(Tag_showInKpiView),
              TrueFalse(scenario.showInKpiView()), Tag(Tag_runFromBaseline), TrueFalse(scenario.runFromBaseline()),
              Tag(Tag_setAsBaseline), TrueFalse(scenario.setAsBaseline()), Tag(Tag_red), c.valid ? c.red : 0,
              Tag(Tag_green), c.valid ? c.green : 0, Tag(Tag_blue), c.valid ? c.blue : 0);
    SymPutc('\n', manager);
    for (const QString& event : scenario.eventNames())
        SymPrintf(manager, "addeventtoscenario %s \"%s\" %s \"%s\"\n", Tag(Tag_eventName), Q(event).constData(),
                  Tag(Tag_scenarioName), name.constData());
    const PeriodRangeMap& ranges = scenario.eventPeriodRanges();
    for (auto it = ranges.cbegin(); it != ranges.cend(); ++it)
        SymPrintf(manager, "addeventperiodrangetoscenario %s \"%s\" %s \"%s\" %s \"%s\" %s \"%s\"\n",
                  Tag(Tag_eventName), Q(it.key()).constData(), Tag(Tag_scenarioName), name.constData(),
                  Tag(Tag_startPeriod), Q(it.value().first).constData(), Tag(Tag_endPeriod),
                  Q(it.value().second).constData());
    const auto seriesLine = [&](const char* keyword, uint32_t tag, const QString& series) {
        if (series.isEmpty() || series == QLatin1String("Baseline")) return;
        SymPrintf(manager, "%s %s \"%s\" %s \"%s\"\n", keyword, Tag(Tag_scenarioName), name.constData(), Tag(tag),
                  Q(series).constData());
    };
    seriesLine("setscenariodemandseries", Tag_demandSeries_387, scenario.demandSeries());
    seriesLine("setscenariosafetystockseries", Tag_safetystockSeries, scenario.safetyStockSeries());
    const auto plainLines = [&](const char* keyword, const QStringList& values) {
        for (const QString& value : values)
            SymPrintf(manager, "%s \"%s\" \"%s\"\n", keyword, name.constData(), Q(value).constData());
    };
    plainLines("addscenariostartscript", scenario.startScripts());
    plainLines("addscenarioendscript", scenario.endScripts());
    plainLines("addscenariosmart", scenario.reports());
    if (!scenario.view().isEmpty()) plainLines("addscenarioview", QStringList{scenario.view()});
    if (scenario.hasKpiResults())
        SymPrintf(manager, "addscenariosolveres \"%s\" %s \n", name.constData(),
                  scenario.kpis().toText().toUtf8().constData());
}

void Event::save(SaveFileManager* manager) { SymSaveEvent(*this, manager); }
void scen::Scenario::save(SaveFileManager* manager) { SymSaveScenario(*this, manager); }

}  // namespace scen

void SymSaveScenariosAndKpiSettings(SaveFileManager* manager) {
    LogPrintf("SymSave: write scenarios");
    Risk()->saveScenariosAndEvents(manager);
    LogPrintf("SymSave: write kpi setting");
    SymPrintf(manager, "addKPIConfiguration %s \n", Risk()->kpiConfigurationText().toUtf8().constData());
    manager->endGroup();
}

// ---- Label helpers.

QString SafetySeriesName(const QString& series) {
    if (series == QLatin1String("Safety 1")) return QStringLiteral("Safety Stock 1");
    if (series == QLatin1String("Safety 2")) return QStringLiteral("Safety Stock 2");
    return series;
}

bool FieldLabelForTag(const char* tagText, const void* object, QString& label) {
    if (tagText == nullptr || object == nullptr) return false;
    const FieldTable& table = ClassFieldTable(static_cast<const LoadSave*>(object)->classId);
    for (uint32_t i = 0; i < table.count; ++i) {
        const FieldDesc& f = table.rows[i];
        if (f.tag == 0 || std::strcmp(SSTagNames[f.tag], tagText) != 0) continue;
        label = QString::fromUtf8(f.label ? f.label : "");
        if (label.endsWith(QLatin1String(" ?"))) label.chop(2);
        return true;
    }
    return false;
}

QString MatchFieldLabel(const char* tagText, const void* object) {
    UseMatchFieldList();
    QString label;
    LoadSave* record = const_cast<LoadSave*>(static_cast<const LoadSave*>(object));
    bool found = false;
    if (record != nullptr) {
        QueryRecordAsWorking working(record);
        found = FieldLabelForTag(tagText, record, label);
        if (!found)
            if (Bucket* b = QueryRecordFirstBucket(record)) found = FieldLabelForTag(tagText, b, label);
    }
    if (!found) label = QString::fromUtf8(tagText ? tagText : "");
    return QCoreApplication::translate("QObject", label.toUtf8().constData());
}

// ---- Tag records.

namespace {
// A record that did its work says which of its tags it passed over: the tags it read are marked.
bool TagsChecked(bool done, int wordCount, char** words) {
    if (done) CheckUnrecognizedTags(-1, wordCount, words, nullptr, 0);
    return done;
}
}  // namespace

bool SymAddScenario(Root*, int wordCount, char** words) {
    if (Skipping()) return true;
    char buffer[kSymValueBufferSize];
    const char* name = Required(buffer, wordCount, words, Tag_scenarioName);
    if (name == nullptr) return true;
    const QString scenario = Text(name);
    if (scenario.size() > kMaxScenarioNameLength) {
        SymLineMessageF(true, "Scenario name must be shorter than %d characters.", kMaxScenarioNameLength);
        return false;
    }
    RiskManager* risk = Risk();
    if (!risk->createScenario(scenario, QString(""))) return false;
    if (QString description; WholeValue(wordCount, words, Tag_description, &description))
        risk->setScenarioDescription(scenario, description);
    risk->setScenarioInKpi(scenario, FlagValue(wordCount, words, Tag_showInKpiView), true);
    risk->setRunFromBaseline(scenario, FlagValue(wordCount, words, Tag_runFromBaseline));
    risk->setSetAsBaseline(scenario, FlagValue(wordCount, words, Tag_setAsBaseline));
    char red[kSymValueBufferSize], green[kSymValueBufferSize], blue[kSymValueBufferSize];
    const bool rgb = GetTagValue(red, wordCount, words, Tag_red) && GetTagValue(green, wordCount, words, Tag_green) &&
                     GetTagValue(blue, wordCount, words, Tag_blue);
    // Read within 32 bits, so that a component beyond them is out of range rather than wrapped into it.
    const int32_t r = rgb ? ToInt32(red) : -1, g = rgb ? ToInt32(green) : -1, b = rgb ? ToInt32(blue) : -1;
    const auto inRange = [](int32_t v) { return v >= 0 && v <= 255; };
    if (rgb && inRange(r) && inRange(g) && inRange(b))
        risk->setScenarioColor(scenario, scen::ChartColor::rgb(r, g, b));
    else
        risk->setScenarioColor(scenario, risk->nextScenarioColor());
    CheckUnrecognizedTags(-1, wordCount, words, nullptr, 0);
    return true;
}

bool SymAddEvent(Root*, int wordCount, char** words) {
    if (Skipping()) return true;
    if (wordCount < 5) return false;
    char nameBuffer[kSymValueBufferSize], typeBuffer[kSymValueBufferSize];
    const char* name = Required(nameBuffer, wordCount, words, Tag_eventName);
    if (name == nullptr) return true;
    const char* type = Required(typeBuffer, wordCount, words, Tag_eventType);
    if (type == nullptr) return true;
    RiskManager* risk = Risk();
    const uint32_t kind = std::strcmp(type, "Planned") == 0 ? scen::kPlannedEvent : scen::kUnplannedEvent;
    const bool created = risk->createEvent(Text(name), kind, QString(""));
    if (created && wordCount >= 7)
        if (QString description; WholeValue(wordCount, words, Tag_description, &description))
            risk->setEventDescription(Text(name), description);
    if (created) CheckUnrecognizedTags(-1, wordCount, words, nullptr, 0);
    return created;
}

bool SymAddEventImport(Root*, int wordCount, char** words) {
    if (Skipping()) return true;
    if (wordCount < 5) return false;
    char nameBuffer[kSymValueBufferSize], importBuffer[kSymValueBufferSize];
    const char* name = Required(nameBuffer, wordCount, words, Tag_eventName);
    if (name == nullptr) return true;
    const char* file = Required(importBuffer, wordCount, words, Tag_importName);
    if (file == nullptr) return true;
    RiskManager* risk = Risk();
    if (!risk->eventExists(Text(name))) return false;
    Event copy(risk->eventRef(Text(name)));
    copy.addImportFile(Text(file));
    return TagsChecked(risk->updateEvent(copy), wordCount, words);
}

bool SymAddEventToScenario(Root*, int wordCount, char** words) {
    if (Skipping()) return true;
    if (wordCount < 5) return false;
    char eventBuffer[kSymValueBufferSize], scenarioBuffer[kSymValueBufferSize];
    const char* event = Required(eventBuffer, wordCount, words, Tag_eventName);
    if (event == nullptr) return true;
    const char* scenario = Required(scenarioBuffer, wordCount, words, Tag_scenarioName);
    if (scenario == nullptr) return true;
    return TagsChecked(Risk()->linkEventToScenario(Text(event), Text(scenario)), wordCount, words);
}

bool SymAddEventPeriodRangeToScenario(Root* root, int wordCount, char** words) {
    RiskManager* risk = Risk();
    // A reload for a run from the baseline keeps the ranges of the scenarios in memory.
    if (risk->scenarioRunning || Skipping()) return true;
    if (wordCount < 7) return false;
    char eventBuffer[kSymValueBufferSize], scenarioBuffer[kSymValueBufferSize];
    const char* event = Required(eventBuffer, wordCount, words, Tag_eventName);
    if (event == nullptr) return true;
    const char* scenario = Required(scenarioBuffer, wordCount, words, Tag_scenarioName);
    if (scenario == nullptr) return true;
    if (root == nullptr) root = CurrentModelRoot();
    if (root == nullptr) return false;
    bool startGiven = false, endGiven = false, notFound = false;
    Period* start = RangePeriod(root, wordCount, words, Tag_startPeriod, Tag_startPeriodIndex, &startGiven, &notFound);
    if (notFound) return false;
    Period* end = root->lastPeriod;
    if (wordCount >= 9) {
        end = RangePeriod(root, wordCount, words, Tag_endPeriod, Tag_endPeriodIndex, &endGiven, &notFound);
        if (notFound) return false;
        if (!endGiven) {
            SymReportMissingTag(Tag(Tag_endPeriod));
            return true;
        }
    }
    if (!startGiven || start == nullptr || end == nullptr) return false;
    if (start != end)
        for (Period* p = root->firstPeriod; p != nullptr && p != start; p = NextPeriod(p))
            if (p == end) return false;
    if (!risk->scenarioExists(Text(scenario))) return false;
    return TagsChecked(risk->setEventPeriodRange(Text(event), Text(scenario),
                                                 scen::PeriodRange(Text(start->name), Text(end->name))),
                       wordCount, words);
}

namespace {
bool SetSeries(int wordCount, char** words, uint32_t seriesTag, bool safety) {
    if (Skipping()) return true;
    if (wordCount < 5) return false;
    // The commands' help spells the series tag in lower case ("<demandseries>"): any case names it.
    static char* canonical[2] = {const_cast<char*>(Tag(Tag_demandSeries_387)),
                                 const_cast<char*>(Tag(Tag_safetystockSeries))};
    bool renamed = false;
    for (int i = 1; i < wordCount; ++i)
        if (words[i] != nullptr && QByteArray(words[i]).compare(Tag(seriesTag), Qt::CaseInsensitive) == 0) {
            words[i] = canonical[safety ? 1 : 0];
            renamed = true;
        }
    if (renamed) SortTagPairs(wordCount, words);  // the line's tag index knows the words as they were
    char nameBuffer[kSymValueBufferSize], seriesBuffer[kSymValueBufferSize];
    // A command without its name or series changes nothing: that is a failure, not a success.
    const char* name = Required(nameBuffer, wordCount, words, Tag_scenarioName);
    if (name == nullptr) return false;
    const char* series = Required(seriesBuffer, wordCount, words, seriesTag);
    if (series == nullptr) return false;
    RiskManager* risk = Risk();
    if (!risk->scenarioExists(Text(name))) return false;
    return TagsChecked(safety ? risk->setScenarioSafetyStockSeries(Text(name), SafetySeriesName(Text(series)))
                              : risk->setScenarioDemandSeries(Text(name), Text(series)),
                       wordCount, words);
}
}  // namespace

bool SymSetScenarioDemandSeries(Root*, int wordCount, char** words) {
    return SetSeries(wordCount, words, Tag_demandSeries_387, false);
}

bool SymSetScenarioSafetyStockSeries(Root*, int wordCount, char** words) {
    return SetSeries(wordCount, words, Tag_safetystockSeries, true);
}

bool SymAddKpiConfiguration(Root*, int wordCount, char** words) {
    if (Skipping()) return true;
    // A damaged settings line keeps the settings there are; the rest of the model is read.
    if (wordCount < 5) {
        SymLineMessageF(false, "The KPI configuration needs two tags with their values; the line is ignored.");
        return true;
    }
    RiskManager* risk = Risk();
    char buffer[kSymValueBufferSize];
    const char* penalty = GetTagValue(buffer, wordCount, words, Tag_scenarioIncludePenaltyCost);
    risk->setIncludePenaltyCosts(penalty != nullptr && std::strchr("TtYy", penalty[0]) != nullptr && penalty[0] != 0);
    if (!risk->scenarioRunning) {
        const char* chart = GetTagValue(buffer, wordCount, words, Tag_KPIChartType);
        // Read within 32 bits: a larger number is no chart type (atoi would wrap 4294967297 into 1).
        const int32_t type = chart ? ToInt32(chart) : 0;
        risk->kpiChartType = type == 0 || type == 1 ? static_cast<uint32_t>(type) : 0;
    }
    risk->showKpiGroup(2);
    if (const char* costs = GetTagValue(buffer, wordCount, words, Tag_KPICostsShown))
        risk->setShownCostKpis(static_cast<uint32_t>(std::atoi(costs)));
    else
        risk->showKpiGroup(0);
    if (const char* percents = GetTagValue(buffer, wordCount, words, Tag_KPIPercentsShown))
        risk->setShownPercentKpis(static_cast<uint32_t>(std::atoi(percents)));
    else
        risk->showKpiGroup(1);
    CheckUnrecognizedTags(-1, wordCount, words, nullptr, 0);
    return true;
}

bool SymAddScenarioSolveRes(Root*, int wordCount, char** words) {
    if (Skipping()) return true;
    char name[kSymValueBufferSize];
    std::snprintf(name, sizeof name, "%s", wordCount > 1 && words[1] ? words[1] : "");
    TrimBlanks(name);
    // Damaged or stray results are told and left out; the rest of the model is read.
    if (wordCount < 22) {
        SymLineMessageF(false, "Scenario %s is missing solve results values.", name);
        return true;
    }
    scen::ScenarioKpis kpis;
    kpis.fromText(words, 2, wordCount);
    if (!Risk()->setScenarioKpis(Text(name), kpis))
        SymLineMessageF(false, "Scenario %s does not exist; its solve results are ignored.", name);
    return true;
}

bool SymAddEventMatch(Root*, int wordCount, char** words) {
    if (Skipping()) return true;
    char eventBuffer[kSymValueBufferSize], queryBuffer[kSymValueBufferSize];
    const char* event = Required(eventBuffer, wordCount, words, Tag_eventName);
    if (event == nullptr) return true;
    if (!Risk()->eventExists(Text(event))) return false;
    const char* query = Required(queryBuffer, wordCount, words, Tag_matchChangeName);
    if (query == nullptr) return true;
    return AddEventQuery(wordCount, words, event, query, false);
}

bool SymAddEventChange(Root*, int wordCount, char** words) {
    if (Skipping()) return true;
    char eventBuffer[kSymValueBufferSize], queryBuffer[kSymValueBufferSize];
    const char* query = Required(queryBuffer, wordCount, words, Tag_matchChangeName);
    if (query == nullptr) return true;
    const char* event = Required(eventBuffer, wordCount, words, Tag_eventName);
    if (event == nullptr) return true;
    if (!Risk()->eventExists(Text(event))) return false;
    return AddEventQuery(wordCount, words, event, query, true);
}

// ---- Plain-word records.

namespace {
QString Arg(char** args, int i) {
    char buffer[kSymValueBufferSize];
    std::snprintf(buffer, sizeof buffer, "%s", args[i] ? args[i] : "");
    return Text(TrimBlanks(buffer));
}
}  // namespace

bool SymAddScenarioStartScript(Root*, char** args) {
    return Skipping() || Risk()->addStartScriptToScenario(Arg(args, 0), Arg(args, 1));
}
bool SymAddScenarioEndScript(Root*, char** args) {
    return Skipping() || Risk()->addEndScriptToScenario(Arg(args, 0), Arg(args, 1));
}
bool SymAddScenarioView(Root*, char** args) { return Skipping() || Risk()->setScenarioView(Arg(args, 0), Arg(args, 1)); }
bool SymAddScenarioSmart(Root*, char** args) { return Risk()->addReportToScenario(Arg(args, 0), Arg(args, 1)); }
bool SymDuplicateScenario(Root*, char** args) { return Risk()->duplicateScenario(Arg(args, 0)); }
bool SymDeleteScenario(Root*, char** args) { return Risk()->deleteScenario(Arg(args, 0)); }

// ---- Script commands.

int ExecDeleteEvent(void*, int wordCount, char** words) {
    if (Skipping()) return 1;
    if (wordCount < 3) return 0;
    char buffer[kSymValueBufferSize];
    const char* name = Required(buffer, wordCount, words, Tag_eventName);
    if (name == nullptr) return 0;
    return Risk()->deleteEvent(Text(name)) ? 1 : 0;
}

int ExecPrintScenarios() {
    Risk()->printScenarios();
    return 1;
}

namespace {
// A scenario name as the first field of its KPI row: a name with a comma, a double quote or a line
// break in it is written quoted (its quotes doubled), so the row keeps its fifteen fields; any other
// name is written as it is.
QString KpiCsvName(const QString& name) {
    if (!name.contains(QLatin1Char(',')) && !name.contains(QLatin1Char('"')) && !name.contains(QLatin1Char('\n')) &&
        !name.contains(QLatin1Char('\r')))
        return name;
    return QLatin1Char('"') + QString::fromStdString(CsvQuotedText(name.toStdString())) + QLatin1Char('"');
}
}  // namespace

int ExecExportScenarioKpis(int argc, char** argv) {
    const std::string path = ExpandPathCString(Word(argc, argv, 1));
    const bool oneScenario = argc > 2;
    const QByteArray wanted = QByteArray(Word(argc, argv, 2));
    RiskManager* risk = Risk();
    // A scenario the model does not hold has no KPIs to export: the file would hold the header alone,
    // as for a scenario left out of the KPI view, and a batch would take it for that one's export.
    if (oneScenario && !risk->scenarioExists(Text(Word(argc, argv, 2)))) {
        ConsoleSay("%s: scenario %s does not exist; \"%s\" is not written.\n", argv[0], Word(argc, argv, 2), path.c_str());
        return CommandFailure();
    }
    std::unique_ptr<SaveFileManager> manager = CreateSaveFileManager(path.c_str());
    const bool opened = manager->isOpen();
    bool ok = opened;
    if (ok) {
        try {
            SymPrintf(manager.get(), "%s\n", risk->kpiNames(true).join(QLatin1Char(',')).toUtf8().constData());
            for (const QString& scenario : risk->kpiScenarioNames()) {
                if (oneScenario && scenario.toUtf8() != wanted) continue;
                QStringList values;
                risk->scenarioKpiValues(scenario, values, false);
                QString line = KpiCsvName(scenario) + QLatin1Char(',');
                for (int i = 0; i < values.size(); ++i) {
                    QString value = values[i];
                    // A percentage is written "12.5000 %": without its sign it keeps no trailing blank.
                    if (value.endsWith(QLatin1Char('%'))) {
                        value.chop(1);
                        while (value.endsWith(QLatin1Char(' '))) value.chop(1);
                    }
                    line += (i > 0 ? QStringLiteral(",") : QString()) + value;
                }
                SymPrintf(manager.get(), "%s\n", line.toUtf8().constData());
            }
            ok = manager->commit();
        } catch (const SymWriteError&) {
            ok = false;
        }
    }
    if (!ok) {
        manager->discard();
        ShowUserMessage("Cannot write scenario KPIs to \"%s\".\n", path.c_str());
        LogPrintf("Cannot write scenario KPIs to \"%s\".", path.c_str());
        // Not opened, or begun but not written whole: the reason, and the command fails.
        ReportWriteFailure(argv[0], path, SystemReason(manager->errorNumber() != 0 ? manager->errorNumber() : EIO));
        return WriteFailureResult();
    }
    return 1;
}

// ---- Registration.

void RegisterScenarioRecords() {
    static const SymCommand kTagRows[] = {
        {"addscenario", SymAddScenario},
        {"addevent", SymAddEvent},
        {"addeventimport", SymAddEventImport},
        {"addeventtoscenario", SymAddEventToScenario},
        {"addeventperiodrangetoscenario", SymAddEventPeriodRangeToScenario},
        {"setscenariodemandseries", SymSetScenarioDemandSeries},
        {"setscenariosafetystockseries", SymSetScenarioSafetyStockSeries},
        {"addkpiconfiguration", SymAddKpiConfiguration},
        {"addscenariosolveres", SymAddScenarioSolveRes},
        {"addeventmatch", SymAddEventMatch},
        {"addeventchange", SymAddEventChange},
    };
    for (const SymCommand& row : kTagRows) SymRegisterCommand(row);
    static const SymArgCommand kWordRows[] = {
        {"addscenariostartscript", SymAddScenarioStartScript, 2, 0},
        {"addscenarioendscript", SymAddScenarioEndScript, 2, 0},
        {"addscenarioview", SymAddScenarioView, 2, 0},
        {"addscenariosmart", SymAddScenarioSmart, 2, 0},
        {"duplicatescenario", SymDuplicateScenario, 1, 0},
        {"deletescenario", SymDeleteScenario, 1, 0},
    };
    for (const SymArgCommand& row : kWordRows) SymRegisterArgCommand(row);
    AddSymSaveStep(SymSavePlace::AfterFindQueries, SymSaveScenariosAndKpiSettings);
    // A model file brings its own scenarios and events; a reload during a scenario run keeps them.
    LoadSaveHooks().loadProlog.push_back([](const SymLoadContext&) {
        const int kind = GetFileKind();
        if (kind != kFileKindModel && kind != kFileKindSymGz && kind != kFileKindSymgz) return;
        RiskManager* risk = Risk();
        if (risk->skipScenarioCommands) {
            risk->clearScenarioReports();
        } else {
            risk->clearScenariosAndEvents();
            risk->buildTree();
        }
    });
    RegisterScriptBodies();
}
