// Fuzz target of the command-file reader: each input is one command file, executed by SymLoadFile
// against a fresh model root that is destroyed afterwards. Built twice: served from memory through
// a LoadFileManager of its own, and (FUZZ_SYMFILE_GZIP) written to a ".gz" scratch file read
// through CreateLoadFileManager, so damaged gzip streams reach the gzip reader and plain bytes
// its transparent reading. Built a third time (FUZZ_SYMFILE_REPORT) to read report-query pattern
// files in Report mode: the match, label and extension records and the report tree's records.
// Built a fourth time (FUZZ_SYMFILE_UPDATE) to read update files: byte 0 bit 0 adds "<type> Supply" to
// the command; the rest is an update file, written to a scratch file that an "updatemodeldata
// <inputfile>" line after the update fixture model names.
#include "fuzz/fuzz_support.h"

#include "console/graphmode.h"
#include "console/shell.h"
#include "kernel/create.h"
#include "kernel/ls.h"
#include "kernel/modelroot.h"
#include "kernel/sets.h"
#include "engine/startup.h"
#include "symfile/filemanager.h"
#include "symfile/symreader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

class MemoryLoadFileManager final : public LoadFileManager {
public:
    MemoryLoadFileManager(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool isOpen() const override { return open_; }
    void close() override { open_ = false; }
    bool isCompressed() const override { return false; }
    void open(const char*) override
    {
        open_ = true;
        position_ = 0;
    }
    int64_t size() override { return static_cast<int64_t>(size_); }
    int64_t tell() override { return static_cast<int64_t>(position_); }
    // As fgets: a piece ends after a line end or when the buffer is full; its length is that of the
    // C string, as the file readers give it.
    bool readLine() override
    {
        line[0] = 0;
        lineLength_ = 0;
        if (!open_ || position_ >= size_)
            return false;
        size_t n = 0;
        while (position_ < size_ && n < static_cast<size_t>(kLineBufferSize) - 1) {
            const char c = static_cast<char>(data_[position_++]);
            line[n++] = c;
            if (c == '\n')
                break;
        }
        line[n] = 0;
        lineLength_ = std::strlen(line);
        return true;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
    bool open_ = false;
};

#ifdef FUZZ_SYMFILE_UPDATE
std::string& UpdateModelText()
{
    static std::string text;
    return text;
}
#endif

void DestroyModelRoot(Root* root)
{
    SetCurrentModelRoot(nullptr);
    DropSetIndex(root);
    DropRootIndexes(root);
    LSDeleteObjAll(LSTable(), root);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("TAV_NO_PANIC_SAVE", "1", 1);
    InitModelEngine();
    // The reader's notices go to the console stream; the fuzzer's own output stays readable.
    SetConsoleOut(std::fopen("/dev/null", "w"));
#ifdef FUZZ_SYMFILE_UPDATE
    std::ifstream model(FUZZ_UPDATE_MODEL, std::ios::binary);
    UpdateModelText().assign(std::istreambuf_iterator<char>(model), std::istreambuf_iterator<char>());
    if (UpdateModelText().empty()) {
        std::fprintf(stderr, "fuzz_update_file: cannot read %s\n", FUZZ_UPDATE_MODEL);
        std::abort();
    }
#endif
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Root* root = CreateRootObject();
    SetCurrentModelRoot(root);
    SetFirstPeriodReplaceable(true);
#ifdef FUZZ_SYMFILE_GZIP
    const std::string path = fuzzsupport::WriteScratchFile("model.sym.gz", data, size);
    std::unique_ptr<LoadFileManager> manager = CreateLoadFileManager(path.c_str());
    if (manager->isOpen())
        SymLoadFile(root, path.c_str(), manager.get());
#elif defined(FUZZ_SYMFILE_REPORT)
    GraphModeManager::instance()->mode = kGraphModeReport;
    MemoryLoadFileManager manager(data, size);
    SymLoadFile(root, "fuzz.smt", &manager);
    GraphModeManager::instance()->mode = kGraphModeFlow;
#elif defined(FUZZ_SYMFILE_UPDATE)
    if (size == 0) {
        DestroyModelRoot(root);
        return 0;
    }
    const std::string path = fuzzsupport::WriteScratchFile("update.txt", data + 1, size - 1);
    std::string text = UpdateModelText();
    text += "\nupdatemodeldata ";
    if (data[0] & 1)
        text += "<type> Supply ";
    text += "<inputfile> \"" + path + "\"\n";
    MemoryLoadFileManager manager(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    SymLoadFile(root, "fuzz.sym", &manager);
#else
    MemoryLoadFileManager manager(data, size);
    SymLoadFile(root, "fuzz.sym", &manager);
#endif
    SetFirstPeriodReplaceable(false);
    // A "new" record replaces the root the load began with.
    DestroyModelRoot(CurrentModelRoot() != nullptr ? CurrentModelRoot() : root);
    return 0;
}
