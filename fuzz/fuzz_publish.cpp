// Fuzz target of the publish readers: byte 0 picks the reader, the rest is its file.
//   0: the profiles file ($QORBHOME/tav.profiles) by PublishProfileManager::readProfiles;
//   1: the report list ($QORBHOME/tavReportList.txt) by readReportList;
//   2: the profiles file again, on a model whose storage node type is "storageCover", so the
//      report files of each profile are swapped through a fixed report list;
//   3: the smart output text of report queries, turned into the "tav-smart" XML document by
//      SmartXmlWriter::convert.
// Each input gets a fresh current model root, destroyed afterwards, and an empty profile store.
#include "fuzz/fuzz_support.h"

#include "console/shell.h"
#include "kernel/create.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/sets.h"
#include "engine/startup.h"
#include "publish/publishprofiles.h"
#include "publish/smartxml.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void DestroyModelRoot(Root* root)
{
    SetCurrentModelRoot(nullptr);
    DropSetIndex(root);
    DropRootIndexes(root);
    LSDeleteObjAll(LSTable(), root);
}

const char kReportList[] = "<orig> \"a.smt\" <storageCover> \"a_cover.smt\" <storageCoverLocal> \"a_local.smt\"\n";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("TAV_NO_PANIC_SAVE", "1", 1);
    setenv("QORBHOME", fuzzsupport::ScratchDir().c_str(), 1);
    InitModelEngine();
    // The readers' notices go to the console stream; the fuzzer's own output stays readable.
    SetConsoleOut(std::fopen("/dev/null", "w"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t* body = data + 1;
    const size_t length = size - 1;
    Root* root = CreateRootObject();
    SetCurrentModelRoot(root);
    PublishProfileManager* store = PublishProfileManager::instance();
    store->resetForTests();
    switch (data[0] % 4) {
    case 0:
        fuzzsupport::WriteScratchFile("tav.profiles", body, length);
        store->readProfiles();
        break;
    case 1:
        fuzzsupport::WriteScratchFile("tavReportList.txt", body, length);
        store->readReportList();
        break;
    case 2:
        fuzzsupport::WriteScratchFile("tavReportList.txt", reinterpret_cast<const uint8_t*>(kReportList),
                                      sizeof kReportList - 1);
        fuzzsupport::WriteScratchFile("tav.profiles", body, length);
        LSSetString(&root->storageNodeType, "storageCover");
        store->readProfiles();
        break;
    default: {
        const std::string input = fuzzsupport::WriteScratchFile("fuzz.smart", body, length);
        const std::string output = fuzzsupport::ScratchDir() + "/fuzz.xml";
        SmartXmlWriter writer;
        writer.convert(QString::fromStdString(input), QString::fromStdString(output));
        break;
    }
    }
    store->resetForTests();
    DestroyModelRoot(CurrentModelRoot() != nullptr ? CurrentModelRoot() : root);
    return 0;
}
