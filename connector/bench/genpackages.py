#!/usr/bin/env python3
"""Writes a generated sample extract for the connector benchmark: commodity.xml with ITEMS items,
storage.xml with BRANCHES branches, each storing every item over PERIODS weekly buckets, with one
inventory policy per item storage, and demand.xml with one sales record per item and branch over the
same buckets; with ROUTINGS, also process.xml: ROUTINGS routings of branch B0, each with two operation
sets whose operations produce one item, consume a set of two items and use one resource set, every
bill over PERIODS buckets, and the machine M1 of B0 that implements the resource sets (its time
commodity in commodityManufacturing.xml, its capacity over PERIODS buckets in machine.xml).
Usage: genpackages.py DIR ITEMS BRANCHES PERIODS [ROUTINGS]"""
import datetime
import os
import sys

out, items, branches, periods = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
routings = int(sys.argv[5]) if len(sys.argv) > 5 else 0
os.makedirs(out, exist_ok=True)
start = datetime.date(2009, 1, 5)
dates = [(start + datetime.timedelta(weeks=w)).isoformat() for w in range(periods)]

# The period package, as every extract has it: the steps that date their lines refresh it first.
with open(os.path.join(out, "period.xml"), "w") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n<vopr-extract version="3.5">\n  <modelParametersList>\n'
            '    <modelParameters>\n      <numberOfPlanningPeriods>%d</numberOfPlanningPeriods>\n'
            '      <periodSize>Week</periodSize>\n      <snapShotDate>2009-01-02</snapShotDate>\n'
            '      <periodList>\n' % periods)
    for d in dates:
        f.write("        <period>%s</period>\n" % d)
    f.write("      </periodList>\n    </modelParameters>\n  </modelParametersList>\n</vopr-extract>\n")

with open(os.path.join(out, "commodity.xml"), "w") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n<vopr-extract version="3.4">\n  <itemList>\n')
    for i in range(items):
        f.write("    <item>\n      <itemCode>I%d</itemCode>\n      <itemName>Item number %d</itemName>\n"
                "      <description>Generated item %d</description>\n      <weight>0.5</weight>\n"
                "      <weightUom>KG</weightUom>\n      <planningUom>EA</planningUom>\n"
                "      <volumeUom>M3</volumeUom>\n    </item>\n" % (i, i, i))
    f.write("  </itemList>\n</vopr-extract>\n")

with open(os.path.join(out, "storage.xml"), "w") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n<vopr-extract version="3.4">\n  <branchList>\n')
    for b in range(branches):
        f.write("    <branch>\n      <branchCode>B%d</branchCode>\n      <branchName>Branch %d</branchName>\n"
                "      <branchType>DC</branchType>\n      <latitude>%.2f</latitude>\n"
                "      <longitude>%.2f</longitude>\n      <storageList>\n        <storage>\n"
                "          <storageType>Standard</storageType>\n          <itemStorageList>\n"
                % (b, b, 40 + b % 20, b % 30))
        for i in range(items):
            f.write("            <itemStorage>\n              <itemCode>I%d</itemCode>\n"
                    "              <bucketList>\n" % i)
            for d in dates:
                f.write('                <bucket startDate="%s"><storageCost>%d.25</storageCost></bucket>\n'
                        % (d, (b + i) % 7))
            f.write("              </bucketList>\n            </itemStorage>\n")
        f.write("          </itemStorageList>\n        </storage>\n      </storageList>\n    </branch>\n")
    f.write("  </branchList>\n  <inventoryPolicyList>\n")
    for b in range(branches):
        for i in range(items):
            f.write("    <inventoryPolicy>\n      <itemCode>I%d</itemCode>\n      <branchCode>B%d</branchCode>\n"
                    "      <bucketList>\n" % (i, b))
            for d in dates:
                f.write('        <bucket startDate="%s"><minimumLevel>5</minimumLevel>'
                        '<maximumLevel>500</maximumLevel></bucket>\n' % d)
            f.write("      </bucketList>\n    </inventoryPolicy>\n")
    f.write("  </inventoryPolicyList>\n</vopr-extract>\n")

with open(os.path.join(out, "demand.xml"), "w") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n<vopr-extract version="3.4">\n  <salesList>\n')
    for b in range(branches):
        for i in range(items):
            f.write("    <sales>\n      <itemCode>I%d</itemCode>\n      <branchCode>B%d</branchCode>\n"
                    "      <customerCode>-1:-1</customerCode>\n      <bucketList>\n" % (i, b))
            for w, d in enumerate(dates):
                f.write('        <bucket startDate="%s"><quantity>%d</quantity></bucket>\n' % (d, (b + i + w) % 97))
            f.write("      </bucketList>\n    </sales>\n")
    f.write("  </salesList>\n</vopr-extract>\n")

# The other packages of "Commodity", "Storage" and "Manufacturing" runs, nearly empty; with routings,
# the machine of their resource sets.
machine = ("<machineList><machine><resourceCode>M1</resourceCode><branchCode>B0</branchCode><name>Mill</name>"
           "<timeUnitForCost>Hours</timeUnitForCost></machine></machineList>")
capacity = ("<machineList><machine><resourceCode>M1</resourceCode><branchCode>B0</branchCode><bucketList>" +
            "".join('<bucket startDate="%s"><availableCapacity>40</availableCapacity><premiumCapacity>8'
                    '</premiumCapacity><operatingCost>2.5</operatingCost><premiumCost>4</premiumCost></bucket>' % d
                    for d in dates) + "</bucketList></machine></machineList>")
for name, body in (("commodityGroup.xml", "<itemGroupList/>"),
                   ("commodityManufacturing.xml", machine if routings else "<crewList/>"),
                   ("machine.xml", capacity if routings else "<machineList/>"),
                   ("itemUom.xml", "<itemUomList/>")):
    with open(os.path.join(out, name), "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<vopr-extract version="3.4">%s</vopr-extract>\n' % body)

if routings:
    with open(os.path.join(out, "process.xml"), "w") as f:
        w = f.write
        w('<?xml version="1.0" encoding="UTF-8"?>\n<vopr-extract version="3.4">\n  <branchRoutingList>\n')
        for r in range(routings):
            w("    <branchRouting><routingCode>R%d</routingCode><branchCode>B0</branchCode></branchRouting>\n" % r)
        w("  </branchRoutingList>\n  <routingList>\n")
        for r in range(routings):
            w("    <routing>\n      <routingCode>R%d</routingCode>\n      <routingName>Routing %d</routingName>\n"
              "      <operationSetList>\n" % (r, r))
            for s_ in range(2):
                w("        <operationSet><operationSetCode>S%d</operationSetCode><operationCode>O%d_%d</operationCode>"
                  "</operationSet>\n" % (s_, r, s_))
            w("      </operationSetList>\n      <temporalRelation><firstOperationSetCode>S0</firstOperationSetCode>"
              "<secondOperationSetCode>S1</secondOperationSetCode><setupTime>1.5</setupTime><queueTime>0.5</queueTime>"
              "</temporalRelation>\n    </routing>\n")
        w("  </routingList>\n  <branchOperationSetList>\n")
        for r in range(routings):
            for s_ in range(2):
                w("    <branchOperationSet><routingCode>R%d</routingCode><branchOrGroup>B0</branchOrGroup>"
                  "<operationSetCode>S%d</operationSetCode><preferredOperation>O%d_%d</preferredOperation>"
                  "</branchOperationSet>\n" % (r, s_, r, s_))
        w("  </branchOperationSetList>\n  <operationList>\n")
        for r in range(routings):
            for s_ in range(2):
                made, used = (2 * r + s_) % items, [(2 * r + s_ + k) % items for k in (1, 2)]
                w("    <operation>\n      <operationCode>O%d_%d</operationCode>\n"
                  "      <operationName>Operation %d.%d</operationName>\n" % (r, s_, r, s_))
                w("      <producedItemList><producedItem><itemCode>I%d</itemCode><producedItemBomList><producedItemBom>"
                  "<branchCode>B0</branchCode><quantity>1</quantity><bucketList>\n" % made)
                for d in dates:
                    w('        <bucket startDate="%s"><productionOverheadCost>0.5</productionOverheadCost></bucket>\n' % d)
                w("      </bucketList></producedItemBom></producedItemBomList></producedItem></producedItemList>\n"
                  "      <consumedItemSetList><consumedItemSet><consumedItemSetCode>C1</consumedItemSetCode>"
                  "<consumedItemBomList>\n")
                for preference, item in enumerate(used):
                    w("        <consumedItemBom><itemCode>I%d</itemCode><branchCode>B0</branchCode><bucketList>\n" % item)
                    for d in dates:
                        w('          <bucket startDate="%s"><quantity>2</quantity>'
                          '<consumptionOverheadCost>0.1</consumptionOverheadCost><preference>%d</preference>'
                          '</bucket>\n' % (d, preference + 1))
                    w("        </bucketList></consumedItemBom>\n")
                w("      </consumedItemBomList></consumedItemSet></consumedItemSetList>\n"
                  "      <resourceSetList><resourceSet><resourceSetCode>RS%d</resourceSetCode>"
                  "<resourceSetName>Line %d</resourceSetName><operationBorList><operationBor>"
                  "<resourceGroupName>G1</resourceGroupName><durationUnit>Minutes</durationUnit>"
                  "<branchCode>B0</branchCode><bucketList>\n" % (s_, s_))
                for d in dates:
                    w('        <bucket startDate="%s"><duration>30</duration><available>yes</available>'
                      '<lotMultiple>4</lotMultiple></bucket>\n' % d)
                w("      </bucketList><implementingResourceList><implementingResource>"
                  "<resourceCode>M1</resourceCode>\n")
                for d in dates:
                    w("        <capacityRequired>4</capacityRequired>\n")
                w("      </implementingResource></implementingResourceList></operationBor></operationBorList>"
                  "</resourceSet></resourceSetList>\n    </operation>\n")
        w("  </operationList>\n</vopr-extract>\n")
