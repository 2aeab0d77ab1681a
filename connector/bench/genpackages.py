#!/usr/bin/env python3
"""Writes a generated sample extract for the connector benchmark: commodity.xml with ITEMS items,
storage.xml with BRANCHES branches, each storing every item over PERIODS weekly buckets, with one
inventory policy per item storage, and demand.xml with one sales record per item and branch over the
same buckets. Usage: genpackages.py DIR ITEMS BRANCHES PERIODS"""
import datetime
import os
import sys

out, items, branches, periods = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
os.makedirs(out, exist_ok=True)
start = datetime.date(2009, 1, 5)
dates = [(start + datetime.timedelta(weeks=w)).isoformat() for w in range(periods)]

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

# The other packages of "Commodity" and "Storage" runs, nearly empty.
for name, body in (("commodityGroup.xml", "<itemGroupList/>"),
                   ("commodityManufacturing.xml", "<crewList/>")):
    with open(os.path.join(out, name), "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<vopr-extract version="3.4">%s</vopr-extract>\n' % body)
