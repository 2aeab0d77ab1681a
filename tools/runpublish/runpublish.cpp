// run_TAV_Publish: command-line reading, the type table, the two scripts and the run of the steps.
#include "tools/runpublish/runpublish.h"

#include "foundation/util/safeoutput.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cerrno>
#include <cstring>
#include <optional>
#include <ostream>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace runpublish {
namespace {

constexpr const char* kTavScriptName = "tav_server_publish.txt";
constexpr const char* kConnectorScriptName = "connector_server_publish.txt";
constexpr const char* kTavLogName = "qorb.log";
constexpr const char* kConnectorLogName = "integration.log";
constexpr const char* kTavStartScript = "start/run_tav_tavcon.bat";
constexpr const char* kConnectorStartScript = "start/run_tav_connector.bat";

std::string Join(const std::string& folder, std::string_view name)
{
    return folder + "/" + std::string(name);
}

QString Local(const std::string& path)
{
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

std::string Native(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// The console cuts script lines at ";" even inside quotes, and a quote or a line end would end
// the quoted word or the line early.
bool ConsoleCanQuote(const std::string& path)
{
    return path.find_first_of(";\"\n") == std::string::npos;
}

// Inside braces Tcl keeps blanks, "$" and "[" as data; an unbalanced brace or a line end would
// change the command.
bool TclCanBrace(const std::string& path)
{
    return path.find_first_of("{}\n") == std::string::npos;
}

using StepError = std::optional<std::string>;

StepError RemoveMatching(const std::string& folder, const std::string& pattern)
{
    const QDir dir(Local(folder));
    if (!dir.exists()) {
        return std::nullopt;
    }
    const QStringList names =
        dir.entryList(QStringList{QString::fromStdString(pattern)}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        QFile file(dir.filePath(name));
        if (!file.remove()) {
            return "cannot remove " + Native(file.fileName()) + ": " + file.errorString().toStdString();
        }
    }
    return std::nullopt;
}

// Copies a file into a folder under its own name, replacing an earlier copy.
StepError CopyIntoFolder(const std::string& source, const std::string& folder)
{
    const QFileInfo from(Local(source));
    if (!from.isFile()) {
        return "cannot copy " + source + ": no such file";
    }
    const QString target = QDir(Local(folder)).filePath(from.fileName());
    const QFileInfo to(target);
    if (to.exists() && to.canonicalFilePath() == from.canonicalFilePath()) {
        return std::nullopt;  // already there; removing the target would lose the source
    }
    if (to.exists() || to.isSymLink()) {
        QFile old(target);
        if (!old.remove()) {
            return "cannot copy " + source + " to " + Native(target) + ": " + old.errorString().toStdString();
        }
    }
    QFile file(from.filePath());
    if (!file.copy(target)) {
        return "cannot copy " + source + " to " + Native(target) + ": " + file.errorString().toStdString();
    }
    return std::nullopt;
}

// Writes a script file whole: under a temporary name beside it, put in place only when complete,
// so a failed write leaves an earlier script as it was. A file that cannot be created gives the
// message of its own; a write that fails (a full disk) names the system's reason.
StepError WriteScript(const std::string& path, const std::string& text)
{
    bool made = false;
    const std::string failure = WriteWholeText(path, text, &made);
    if (!made)
        return "Failed to open command file " + path;
    if (!failure.empty())
        return "cannot write " + path + ": " + failure;
    return std::nullopt;
}

// Runs a start script with the script file on standard input and waits for it. Both output
// channels pass through this program into the log, appended, so that output the log cannot take
// (a full disk) fails the step with the reason instead of being lost unnoticed. The program gets
// no arguments: nothing of the command line reaches a shell.
StepError RunChild(const std::string& program, const std::string& script, const std::string& log)
{
    // Opened before the start so that a log that cannot take the output is named as such. The
    // descriptor appends by itself: QFile's own append mode would seek, which a device refuses.
    const int fd = ::open(log.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        return "cannot open " + log + ": " + std::strerror(errno);
    }
    QFile file;
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return "cannot open " + log + ": " + file.errorString().toStdString();
    }
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setStandardInputFile(Local(script));
    child.start(Local(program), QStringList());
    if (!child.waitForStarted(-1)) {
        return "cannot run " + program + ": " + child.errorString().toStdString();
    }
    std::string writeError;
    // After a failed write the output is still read, so the child never waits on a full pipe.
    auto passOutput = [&] {
        const QByteArray bytes = child.readAllStandardOutput();
        if (!bytes.isEmpty() && writeError.empty() && file.write(bytes) != bytes.size()) {
            writeError = file.errorString().toStdString();
        }
    };
    while (child.waitForReadyRead(-1)) {
        passOutput();
    }
    child.waitForFinished(-1);
    passOutput();
    file.close();
    if (writeError.empty() && file.error() != QFileDevice::NoError) {
        writeError = file.errorString().toStdString();
    }
    // The log's loss comes first: the child's own account of a failure would be in it.
    if (!writeError.empty()) {
        return "cannot write " + log + ": " + writeError;
    }
    if (child.exitStatus() != QProcess::NormalExit) {
        return program + " ended abnormally";
    }
    if (child.exitCode() != 0) {
        return program + " ended with status " + std::to_string(child.exitCode());
    }
    return std::nullopt;
}

}  // namespace

std::string UsageText()
{
    return "For BLV only: \n"
           "Usage: run_TAV_Publish.exe -xrn <install root> <type> <planId> <sym file> <input XML path> "
           "<publish output path>\n"
           "For ZIRQ or Stock publish: \n"
           "Usage: run_TAV_Publish.exe -xrn <install root> <type> <planId> <sym file> <input XML path> "
           "<publish output path> [-gzip] <scenarioName> <package> \n"
           "For persisting customized model only: \n"
           "Usage: run_TAV_Publish.exe -xrn <install root> <type> <planId> <sym file>\n";
}

TypeRow LookUpType(const std::string& type, std::string& package)
{
    TypeRow row;
    if (type == "TAV") {
        if (package == "SourcingRecommendations") {
            row.profile = "\"Release Sourcing Rules\"";
            row.publishFile = "TavSourcingRecommendations.xml";
            row.removals = {{Folder::Out, "SourcingRecommendations.*"},
                            {Folder::In, "TavSourcingRecommendations.xml"},
                            {Folder::Out, "TavSourcingRecommendations.xml"}};
        } else if (package == "ProductionForecast") {
            row.profile = "\"Release Production Forecast\"";
            row.publishFile = "TavProductionForecast.xml";
            row.removals = {{Folder::Out, "ProductionForecast.*"},
                            {Folder::In, "TavProductionForecast.xml"},
                            {Folder::Out, "TavProductionForecast.xml"}};
        } else if (package == "ConstrainedForecast") {
            row.profile = "\"Release Constrained Forecast\"";
            row.publishFile = "TavConstrainedForecast.xml";
            row.removals = {{Folder::Out, "ConstrainedForecast.xml*"},
                            {Folder::In, "TavConstrainedForecast.xml"},
                            {Folder::Out, "TavConstrainedForecast.xml"}};
        }
    } else if (type == "ZIRQ") {
        package = "SourcingRecommendations";
        row.profile = "\"Release to Dashvane\"";
        row.publishFile = "TavSourcingRecommendations.xml";
        row.removals = {{Folder::Out, "TavSourcingRecommendations.xml"},
                        {Folder::In, "TavSourcingRecommendations.xml"},
                        {Folder::Out, "SourcingRecommendations.*"},
                        {Folder::Out, "*.csv"}};
    } else if (type == "BLV") {
        package.clear();
        row.profile = "\"Release to Balvane\"";
        row.removals = {{Folder::Out, "*.csv"}};
    } else if (type == "CUSTMODEL") {
        row.profileLine = false;
    }
    return row;
}

ParseResult ParseArguments(const std::vector<std::string>& args)
{
    ParseResult result;
    if (args.empty() || args[0] != "-xrn") {
        result.outcome = Outcome::NotXrn;
        return result;
    }
    // Word counts as the shell sees them, the program's own name included.
    const std::size_t words = args.size() + 1;
    if (words != 8 && words != 9 && words != 10 && words != 11) {
        return result;  // the six-word form included: it names no folder to work in
    }
    Request& r = result.request;
    r.root = args[1];
    r.type = args[2];
    r.planId = args[3];
    r.model = args[4];
    r.in = args[5];
    r.out = args[6];
    const bool gzipWord = words >= 9 && args[7] == "-gzip";
    if (words == 11) {
        r.gzip = gzipWord;
        r.scenario = gzipWord ? args[8] : args[7];
        r.package = gzipWord ? args[9] : args[8];
    } else if (words == 10) {
        r.gzip = gzipWord;
        r.scenario = gzipWord ? args[8] : args[7];
        r.package = gzipWord ? std::string() : args[8];
    } else if (words == 9) {
        if (r.type != "ZIRQ") {
            return result;
        }
        r.gzip = gzipWord;
        r.scenario = gzipWord ? " " : args[7];
    }
    if (!ConsoleCanQuote(r.model)) {
        return result;
    }
    // Every file name is joined to these folders: an empty word would put the scripts and the
    // removals in the file system's root, and run the start scripts from a "start" folder there.
    if (r.root.empty() || r.in.empty() || r.out.empty()) {
        return result;
    }
    std::string package = r.package;
    if (!LookUpType(r.type, package).publishFile.empty() && (!TclCanBrace(r.in) || !TclCanBrace(r.out))) {
        return result;
    }
    result.outcome = Outcome::Run;
    return result;
}

std::string PublishedModelPath(const std::string& model)
{
    std::string path = model;
    if (const auto at = path.find(kRefreshMarker); at != std::string::npos) {
        path.replace(at, kRefreshMarker.size(), kPublishMarker);
    }
    return path;
}

std::string TavScript(const std::string& modelPath, const TypeRow& row)
{
    std::string text = "symloadfile \"" + modelPath + "\"\n";
    if (row.profileLine) {
        text += "publishprofile " + row.profile + " -nosc\n";
    }
    return text;
}

std::string ConnectorLine(const Request& request, const std::string& package)
{
    std::string line;
    if (request.type == "ZIRQ") {
        line = "package require Tav; tav::model publish -csv -packages " + package;
    } else {
        line = "package require Tav; tav::model publish " + std::string(request.gzip ? "-gzip" : "") +
               " -packages " + package;
    }
    line += " {" + request.out + "} {" + request.in + "}";
    // A backslash before a closing brace would escape it; folders given the Windows way still work.
    for (char& c : line) {
        if (c == '\\') {
            c = '/';
        }
    }
    return line + "\n";
}

int Run(const std::vector<std::string>& args, std::string_view program, std::ostream& out, std::ostream& err)
{
    const ParseResult parsed = ParseArguments(args);
    if (parsed.outcome == Outcome::NotXrn) {
        out << "\n";
        return kStatusOk;
    }
    if (parsed.outcome == Outcome::Usage) {
        out << UsageText();
        return kStatusUsage;
    }
    const Request& request = parsed.request;
    std::string package = request.package;
    const TypeRow row = LookUpType(request.type, package);
    const std::string name(program);
    auto failed = [&](const std::string& message, int status) {
        err << name << ": " << message << "\n";
        return status;
    };

    std::string model = request.model;
    if (model.find(kRefreshMarker) != std::string::npos) {
        if (const StepError e = CopyIntoFolder(model, request.out)) {
            return failed(*e, kStatusStepFailed);
        }
        model = PublishedModelPath(model);
    }
    for (const Removal& removal : row.removals) {
        const std::string& folder = removal.folder == Folder::In ? request.in : request.out;
        if (const StepError e = RemoveMatching(folder, removal.pattern)) {
            return failed(*e, kStatusStepFailed);
        }
    }

    const std::string tavScript = Join(request.out, kTavScriptName);
    if (const StepError e = WriteScript(tavScript, TavScript(model, row))) {
        return failed(*e, kStatusScriptFile);
    }
    if (const StepError e = RunChild(Join(request.root, kTavStartScript), tavScript,
                                     Join(request.out, kTavLogName))) {
        return failed(*e, kStatusStepFailed);
    }
    if (row.publishFile.empty()) {
        return kStatusOk;
    }

    const std::string connectorScript = Join(request.out, kConnectorScriptName);
    if (const StepError e = WriteScript(connectorScript, std::string())) {
        return failed(*e, kStatusScriptFile);
    }
    if (const StepError e = CopyIntoFolder(Join(request.out, row.publishFile), request.in)) {
        return failed(*e, kStatusStepFailed);
    }
    if (const StepError e = WriteScript(connectorScript, ConnectorLine(request, package))) {
        return failed(*e, kStatusScriptFile);
    }
    if (const StepError e = RunChild(Join(request.root, kConnectorStartScript), connectorScript,
                                     Join(request.out, kConnectorLogName))) {
        return failed(*e, kStatusStepFailed);
    }
    return kStatusOk;
}

}  // namespace runpublish
