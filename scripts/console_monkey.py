#!/usr/bin/env python3
"""Writes a random walk through the console's commands for tav_ui to read (see console_monkey.sh).

  console_monkey.py SEED STEPS MODEL DIR

The walk mixes the console's commands with imports of record lines taken from the shipped models
(some changed), saves and loads of its own saves, solves, baselines, scenarios, report queries and
alerts. Names come from the model, from the records it imports and from a few of its own. Files are
written and read only in DIR. Commands that leave the console or reach outside DIR (a shell
command, exit, quit, redirections, the user interface, a core dump, the memory test) are not used.
"""
import glob
import os
import random
import re
import sys

seed, steps, model, work = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4]
rng = random.Random(seed)
here = os.path.dirname(os.path.abspath(__file__))
testdata = os.path.join(here, "..", "testdata")

# Record lines of every shipped model, by keyword: the material of the imports.
records = {}
values = {}
for path in sorted(glob.glob(os.path.join(testdata, "*.sym")) + glob.glob(os.path.join(testdata, "*", "*.sym"))):
    with open(path, encoding="latin-1") as f:
        for line in f:
            line = line.rstrip("\n")
            m = re.match(r"^([a-zA-Z]+) ", line)
            if not m or line.startswith("#"):
                continue
            records.setdefault(m.group(1), []).append(line)
            for tag, value in re.findall(r'<([A-Za-z]+)> ("[^"]*"|\S+)', line):
                values.setdefault(tag, set()).add(value)
values = {t: sorted(v) for t, v in values.items()}
keywords = sorted(records)


def pick(tag, *more):
    pool = []
    for t in (tag,) + more:
        pool += values.get(t, [])
    if not pool or rng.random() < 0.1:
        return rng.choice(['"X"', '""', "0", "-1", "1e300", "+infinity", "nan", '"a b"', "True", "P1", '"Jan"'])
    return rng.choice(pool)


def name():
    return pick("name", "scenarioName", "eventName", "setName", "viewName")


def scenario():
    return rng.choice(values.get("scenarioName", ['"Base"']) + ['"Fresh %d"' % rng.randint(1, 3)])


def event():
    return rng.choice(values.get("eventName", ['"E"']) + ['"New %d"' % rng.randint(1, 3)])


def yn():
    return rng.choice(["y", "n"])


def scratch(ext):
    return os.path.join(work, "w%d.%s" % (rng.randint(1, 4), ext))


saved = []
reports = sorted(glob.glob(os.path.join(work, "*.smt")))


def report():
    return rng.choice(reports) if reports and rng.random() < 0.8 else scratch("smt")


def saved_or_model():
    return rng.choice(saved) if saved and rng.random() < 0.8 else model


def mutate(line):
    words = line.split(" ")
    r = rng.random()
    if r < 0.3 and len(words) > 3:
        i = rng.randrange(1, len(words))
        m = re.match(r"<([A-Za-z]+)>", words[i - 1])
        words[i] = pick(m.group(1)) if m else pick("name")
    elif r < 0.4 and len(words) > 3:
        i = rng.randrange(1, len(words) - 1)
        del words[i:i + 2]
    elif r < 0.5:
        words.append(rng.choice(["<period>", "<name>", "<max>", "<type>"]) + " " + pick("period", "name"))
    return " ".join(words)


# Record lines of plain words that delete, rename, block and group what the model holds.
edits = {
    "deletenode": 1, "renamenode": 2, "deletearc": 3, "deletecommodity": 1, "renamecommodity": 2,
    "deleteperiod": 1, "renameperiod": 2, "deleteuom": 1, "renameuom": 2, "blockset": 1, "unblockset": 1,
    "formatblock": 1, "connectnodes": 2, "addtoview": 2, "addnodetoset": 2, "addnodetouserset": 3,
    "setinfotext": 2, "new": 0, "layout": 0, "updateonly": 1,
}


def edit_line():
    keyword = rng.choice(sorted(edits))
    words = [name() if rng.random() < 0.8 else pick("period", "commodity", "uom") for _ in range(edits[keyword])]
    if keyword == "updateonly":
        words = [rng.choice(["True", "False"])]
    return " ".join([keyword] + words)


imports = [0]


def import_file():
    imports[0] += 1
    path = os.path.join(work, "i%d.imp" % imports[0])
    with open(path, "w", encoding="latin-1") as f:
        for _ in range(rng.randint(1, 8)):
            if rng.random() < 0.3:
                f.write(edit_line() + "\n")
                continue
            line = rng.choice(records[rng.choice(keywords)])
            f.write((mutate(line) if rng.random() < 0.5 else line) + "\n")
    return [path]


def symsave():
    path = scratch("sym") if rng.random() < 0.7 else scratch("sym.gz")
    saved.append(path)
    return ([] if not path.endswith(".gz") else ["-gzip"]) + [path]


def tagged(pairs):
    out = []
    for tag, sources in pairs:
        if rng.random() < 0.85:
            out += ["<%s>" % tag, pick(*sources)]
    return out or ["<%s>" % pairs[0][0], pick(*pairs[0][1])]


commands = {
    "import": (12, import_file),
    "symloadfile": (2, lambda: [saved_or_model()]),
    "symsave": (3, symsave),
    "addcommodity": (2, lambda: tagged([("name", ["name"]), ("description", ["description"]), ("family", ["family"])])),
    "addcurrency": (1, lambda: tagged([("currencyName", ["currencyName"]), ("currencyCode", ["currencyCode"]),
                                        ("period", ["period", "name"]), ("conversionRate", ["conversionRate"])])),
    "addriskstrategy": (1, lambda: tagged([("riskStrategyName", ["riskStrategyName"]), ("riskStrategyMultiple", ["riskStrategyMultiple"]),
                                            ("riskStrategyAddition", ["riskStrategyAddition"])])),
    "addroot": (1, lambda: tagged([(t, [t]) for t in rng.sample(sorted(k for k in values if k[0].islower()), 3)])),
    "deletecurrency": (1, lambda: [pick("currencyCode")]),
    "deleteriskstrategy": (1, lambda: [pick("riskStrategyName")]),
    "fix": (1, lambda: [name()]),
    "unfix": (1, lambda: [rng.choice(["all", name()])]),
    "formatgraph": (1, lambda: rng.choice([[], [name()]])),
    "modelprofile": (1, lambda: [yn(), scratch("txt")]),
    "setstringlength": (1, lambda: [rng.choice(["0", "1", "8", "64", "-3", "100000"])]),
    "showlonelynodes": (1, lambda: rng.choice([[], [scratch("txt")]])),
    "updatemodeldata": (2, lambda: tagged([("type", ["type"]), ("name", ["name"]), ("max", ["max", "min"]), ("period", ["period"])])),
    "addUom": (1, lambda: [pick("uom")]),
    "deleteUom": (1, lambda: [pick("uom")]),
    "renameUom": (1, lambda: [pick("uom"), pick("uom")]),
    "addUomToCommodity": (1, lambda: ["<commodityName>", pick("commodity", "name"), "<uom>", pick("uom"), "<uomFactor>",
                                       pick("uomFactor"), "<planningFactor>", pick("planningFactor")]),
    "deleteUomFromCommodity": (1, lambda: ["<commodityName>", pick("commodity", "name"), "<uom>", pick("uom")]),
    "cplexdump": (1, lambda: [scratch("lp"), rng.choice(["lp", "mps"])]),
    "detailedreport": (1, lambda: []),
    "discardbasis": (1, lambda: []),
    "generate": (2, lambda: []),
    "problemstats": (1, lambda: []),
    "restorebaseline": (2, lambda: []),
    "setbaseline": (2, lambda: []),
    "setsolveralgorithm": (1, lambda: [rng.choice(["0", "1", "2", "3", "dual", "x"])]),
    "solutionquality": (1, lambda: []),
    "solve": (4, lambda: rng.choice([[], [], [name()]])),
    "solvereport": (1, lambda: []),
    "applysmartgraphs": (1, lambda: rng.choice([[], [report()]])),
    "exportsmartgraph": (2, lambda: [report(), scratch("csv")]),
    "exportsmartgraphxml": (1, lambda: [report(), scratch("xml")]),
    "inactivateallsmartgraphs": (1, lambda: []),
    "loadsmartgraph": (2, lambda: [report()]),
    "unloadsmartgraph": (1, lambda: [report()]),
    "unloadsmartgraphs": (1, lambda: []),
    "addevent": (1, lambda: ["<eventName>", event(), "<eventType>", rng.choice(['"Planned"', '"Unplanned"', "x"])]),
    "addeventchange": (1, lambda: ["<eventName>", event()] + tagged([("matchChangeName", ["matchChangeName"]), ("type", ["type"]), ("max", ["max"])])),
    "addeventmatch": (1, lambda: ["<eventName>", event()] + tagged([("matchChangeName", ["matchChangeName"]), ("type", ["type"]), ("name", ["name"])])),
    "addeventimport": (1, lambda: ["<eventName>", event(), "<importName>", scratch("imp")]),
    "addeventperiodrangetoscenario": (1, lambda: ["<eventName>", event(), "<scenarioName>", scenario(), "<startPeriod>",
                                                   pick("period"), "<endPeriod>", pick("period")]),
    "addeventtoscenario": (1, lambda: ["<eventName>", event(), "<scenarioName>", scenario()]),
    "deleteevent": (1, lambda: ["<eventName>", event()]),
    "addscenario": (2, lambda: ["<scenarioName>", scenario()] + tagged([("runFromBaseline", ["runFromBaseline"]), ("setAsBaseline", ["setAsBaseline"])])),
    "addscenarioendscript": (1, lambda: [scenario(), scratch("scr")]),
    "addscenariosmart": (1, lambda: [scenario(), report()]),
    "addscenariostartscript": (1, lambda: [scenario(), scratch("scr")]),
    "addscenarioview": (1, lambda: [scenario(), pick("viewName", "name")]),
    "deletescenario": (1, lambda: [scenario()]),
    "duplicatescenario": (1, lambda: [scenario()]),
    "printscenarios": (1, lambda: []),
    "runscenario": (2, lambda: [scenario()] + rng.choice([[], [yn()]])),
    "exportscenariokpis": (1, lambda: [scratch("csv")] + rng.choice([[], [scenario()]])),
    "selectscenario": (1, lambda: [scenario()]),
    "setscenariodemandseries": (1, lambda: ["<scenarioName>", scenario(), "<demandseries>", pick("demandseries", "name")]),
    "setscenariosafetystockseries": (1, lambda: ["<scenarioName>", scenario(), "<safetystockseries>", pick("name")]),
    "layout": (1, lambda: []),
    "exportalerts": (1, lambda: [scratch("csv")]),
    "disableupdatingalerts": (1, lambda: [yn()]),
    "unblocksets": (1, lambda: [name() for _ in range(rng.randint(1, 3))]),
    "reblocksets": (1, lambda: []),
    "echo": (1, lambda: [name()]),
    "help": (1, lambda: rng.choice([[], ["add*"]])),
    "timestamp": (1, lambda: []),
    "verbose": (1, lambda: [rng.choice(["y", "n", "-progress", "+progress"])]),
    "record": (1, lambda: rng.choice([[], [scratch("rec")]])),
}
names = sorted(commands)
weights = [commands[n][0] for n in names]
out = []
for step in range(steps):
    command = rng.choices(names, weights)[0]
    words = commands[command][1]()
    out.append(" ".join([command] + words))
print("\n".join(out))
