// The command-file reader with tables of recording handlers: grammar, table blocks, keyword lookup,
// argument counts, stop semantics, line messages and their summary, limits, progress.
#include "symfile/symreader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <zlib.h>

#include "console/shell.h"
#include "symfile/filemanager.h"
#include "symfile/symkeywords.h"
#include "symfile/symprogress.h"
#include "symfile/symline.h"
#include "symfile/symtable.h"

namespace fs = std::filesystem;

namespace {

// The handlers are plain functions with no object to write to, so they record here. Load does not
// clear it: a test that loads several times clears it in between, or the calls add up.
std::vector<std::string> g_calls;

// Words are joined with "|", so an empty word shows as two bars in a row. A null word is written
// as "(null)", because a std::string can't be made from a null pointer.
std::string Join(int wordCount, char** words) {
    std::string s;
    for (int i = 0; i < wordCount; ++i) s += (i ? "|" : "") + std::string(words[i] ? words[i] : "(null)");
    return s;
}

bool Record(Root*, int wordCount, char** words) {
    g_calls.push_back(Join(wordCount, words));
    return true;
}
// Reads <name> and <period> through the pair index, so renames and repeats show.
bool Lookup(Root*, int wordCount, char** words) {
    char buffer[kSymValueBufferSize];
    std::string s = "name=";
    // The text lands in buffer only when the lookup succeeds. A tag that is absent or has no value
    // is recorded as "(none)".
    s += GetTagValueByText(buffer, wordCount, words, "<name>") ? buffer : "(none)";
    s += " period=";
    s += GetTagValueByText(buffer, wordCount, words, "<period>") ? buffer : "(none)";
    g_calls.push_back(s);
    return true;
}
// Returns false without a message, which leaves it to the reader to say where the reading ended.
bool StopSilently(Root*, int, char**) { return false; }
// Gives its own error before it stops, so the reader is expected to add no line of its own.
bool StopWithError(Root*, int, char**) {
    SymLineMessage("Own reason.", true);
    return false;
}
// As a record that cannot find what its line names and ends the reading after a warning.
bool StopWithWarning(Root*, int, char**) {
    SymLineMessage("Cannot find Node, Ghost.", false);
    return false;
}
// Positional handlers get their arguments without the keyword. An optional argument that was not
// given arrives as null.
bool ArgOne(Root*, char** args) {
    g_calls.push_back(std::string("one:") + (args[0] ? args[0] : "(null)") + "," + (args[1] ? args[1] : "(null)"));
    return true;
}
// Reads both entries without a null check. A missing second argument arrives as an empty string,
// so "renameuom kg" is recorded as "two:kg,".
bool ArgTwo(Root*, char** args) {
    g_calls.push_back(std::string("two:") + args[0] + "," + args[1]);
    return true;
}
// Reads four entries whatever the line holds, so the reader must fill the unused ones with null.
bool ArgConnect(Root*, char** args) {
    std::string s = "connect:";
    for (int i = 0; i < 4; ++i) s += std::string(i ? "," : "") + (args[i] ? args[i] : "(null)");
    g_calls.push_back(s);
    return true;
}
bool Assoc(Root*, int wordCount, char** words, uint32_t lead, uint32_t trail) {
    g_calls.push_back("assoc:" + std::to_string(lead) + "/" + std::to_string(trail) + ":" + Join(wordCount, words));
    return true;
}

// The keywords stand here in lower case, while files may spell them in any case. "addphase" has no
// row, because the reader turns it into "addperiod" before the lookup.
const SymCommand kA[] = {{"rec", Record}, {"addcommodity", Record}, {"addperiod", Record}, {"lookup", Lookup},
                         {"stop", StopSilently}, {"fail", StopWithError}, {"warnstop", StopWithWarning},
                         {"echo", SymEcho}};
// The two numbers are the required and the optional arguments. With 2 and 2, "connectnodes"
// accepts two or four arguments but not three.
const SymArgCommand kB[] = {{"deletenode", ArgOne, 1, 1}, {"renameuom", ArgTwo, 2, 0},
                            {"connectnodes", ArgConnect, 2, 2}};
const SymAssocCommand kC[] = {{"deletenodewithassoc", Assoc, 0, 0}};
// Holds pointers into the three arrays, so the arrays must live as long as the tables are
// installed.
const SymKeywordTables kTables = {{kA, std::size(kA)}, {kB, std::size(kB)}, {kC, std::size(kC)}};

// Installs the recording tables for each test, so a load is judged by the calls in g_calls and the
// text of the summary, with no model behind it.
class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetSymKeywordTablesForTests(&kTables);
        g_calls.clear();
        dir_ = fs::temp_directory_path() / ("symreader_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // Ends the override, so that tests outside this fixture don't run against the recording
        // handlers.
        SetSymKeywordTablesForTests(nullptr);
        fs::remove_all(dir_);
    }
    // Loads text from a plain file; returns SymLoadFile's result.
    bool Load(const std::string& text, const char* name = "model.sym") {
        fs::path path = dir_ / name;
        // Binary mode keeps "\r\n" and odd bytes as given. The temporary stream closes at the end
        // of the statement, before the manager opens the file.
        std::ofstream(path, std::ios::binary) << text;
        auto manager = CreateLoadFileManager(path.c_str());
        // The root can be null because the recording handlers don't use it.
        return SymLoadFile(nullptr, path.c_str(), manager.get());
    }
    std::string Summary() { return SymLastLoadSummary(); }
    fs::path dir_;
};

struct GrammarCase {
    const char* text;
    std::vector<std::string> calls;
};

TEST_F(ReaderTest, GrammarOfWordsQuotesCommentsAndKeywords) {
    // In the third case a closing quote ends its word even with no blank after it, so "y" and z
    // are two words. A quote inside a word that began without one is an ordinary character, as in
    // x"q. Commas separate words just as blanks do, and a # opens a comment only at the start of a
    // line.
    const GrammarCase cases[] = {
        {"   # a comment\n\t\n", {}},
        {"rec # not a comment\n", {"rec|#|not|a|comment"}},
        {"rec \"a b, c\" 'say \"hi\"' \"\" \"y\"z x\"q\n", {"rec|a b, c|say \"hi\"||y|z|x\"q"}},
        {"REC,,a , b\n", {"REC|a|b"}},
        {"rec a\r\nrec b\r\n", {"rec|a", "rec|b"}},
        {",,, ,\n", {}},
        {"addphase <name> J\n", {"addperiod|<name>|J"}},
        {"Addphase <name> J\n", {}},  // only the lower-case old spelling is replaced
        {"rec <phase> p <minPercent> 3\n", {"rec|<period>|p|<minParts>|3"}},
        {"rec <phase> p <x>\n", {"rec|<phase>|p|<x>"}},  // unpaired: no renames
        {"lookup <phase> P1 <name> N\n", {"name=N period=P1"}},
        {"lookup <name> A <x> 1 <name> B\n", {"name=B period=(none)"}},  // a repeated tag: the last wins
        {"lookup <name> A <name>\n", {"name=(none) period=(none)"}},  // unpaired: the last copy has no value
    };
    for (const auto& c : cases) {
        g_calls.clear();
        // The result is true even for lines that run no handler, such as the misspelt "Addphase".
        EXPECT_TRUE(Load(c.text));
        EXPECT_EQ(g_calls, c.calls) << c.text;
    }
}

// The reader keeps the lookup of the last keyword: a repeated keyword, in any spelling, dispatches as
// it did the first time, and tables installed between loads answer for themselves.
TEST_F(ReaderTest, RepeatedKeywordsDispatchAsTheirFirstLine) {
    // An unknown word of 40 letters, given twice, so that a long keyword is looked up again too.
    const std::string longWord(40, 'q');
    EXPECT_TRUE(Load("rec 1\nrec 2\nREC 3\naddphase <name> J\naddphase <name> K\nfrob 1\nfrob 2\n"
                     "deletenode N\ndeletenode M\n" + longWord + "\n" + longWord + "\nrec 4\n"));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"rec|1", "rec|2", "REC|3", "addperiod|<name>|J",
                                                 "addperiod|<name>|K", "one:N,(null)", "one:M,(null)", "rec|4"}));
    for (const char* message : {"line 6 - warning: Unknown command frob.", "line 7 - warning: Unknown command frob."})
        EXPECT_NE(Summary().find(message), std::string::npos) << message << "\n" << Summary();
    for (int line : {10, 11})
        EXPECT_NE(Summary().find("line " + std::to_string(line) + " - warning: Unknown command " + longWord),
                  std::string::npos)
            << Summary();

    // Keywords in turns, more of them than the reader keeps answers for, each in two spellings.
    g_calls.clear();
    std::string turns;
    for (int round = 0; round < 3; ++round)
        for (const char* keyword : {"rec", "addcommodity", "REC", "frob", "addphase", "deletenode", "AddCommodity"})
            turns += std::string(keyword) + " " + std::to_string(round) + "\n";
    EXPECT_TRUE(Load(turns));
    std::vector<std::string> expected;
    for (int round = 0; round < 3; ++round) {
        const std::string r = std::to_string(round);
        // Six calls a round, since "frob" has no handler. The recorded keyword keeps the spelling
        // of the line, apart from "addphase", which arrives as "addperiod".
        for (const std::string& call : {"rec|" + r, "addcommodity|" + r, "REC|" + r, "addperiod|" + r,
                                        "one:" + r + ",(null)", "AddCommodity|" + r})
            expected.push_back(call);
    }
    EXPECT_EQ(g_calls, expected);
    for (int line : {4, 11, 18})
        EXPECT_NE(Summary().find("line " + std::to_string(line) + " - warning: Unknown command frob."),
                  std::string::npos)
            << Summary();

    // The same keyword with another handler: an answer kept from the former tables would record
    // "rec|<name>|A" here.
    const SymCommand other[] = {{"rec", Lookup}};
    const SymKeywordTables otherTables = {{other, std::size(other)}, {kB, std::size(kB)}, {kC, std::size(kC)}};
    SetSymKeywordTablesForTests(&otherTables);
    g_calls.clear();
    EXPECT_TRUE(Load("rec <name> A\n"));
    EXPECT_EQ(g_calls, std::vector<std::string>{"name=A period=(none)"});
    // The other tables are local to this test, so they are replaced before they go out of scope.
    SetSymKeywordTablesForTests(&kTables);
    g_calls.clear();
    EXPECT_TRUE(Load("rec <name> A\n"));
    EXPECT_EQ(g_calls, std::vector<std::string>{"rec|<name>|A"});
}

TEST_F(ReaderTest, ByteOrderMarkOnlyOnTheFirstLine) {
    EXPECT_TRUE(Load("\xEF\xBB\xBFrec a\n\xEF\xBB\xBFrec b\n"));
    EXPECT_EQ(g_calls, std::vector<std::string>{"rec|a"});
    EXPECT_NE(Summary().find("line 2 - warning: Unknown command \xEF\xBB\xBFrec."), std::string::npos)
        << Summary();
}

TEST_F(ReaderTest, UnknownKeywordWarnsAndReadingGoesOn) {
    EXPECT_TRUE(Load("frobnicate 1 2\nrec after\n"));
    EXPECT_EQ(g_calls, std::vector<std::string>{"rec|after"});
    EXPECT_NE(Summary().find("File: \""), std::string::npos);
    EXPECT_NE(Summary().find("line 1 - warning: Unknown command frobnicate.\n"), std::string::npos) << Summary();
}

TEST_F(ReaderTest, PositionalArgumentCounts) {
    EXPECT_TRUE(Load("deletenode N\n"
                     "deletenode N id7\n"
                     "DeleteNode a b c\n"
                     "renameuom kg KG extra\n"
                     "renameuom kg\n"
                     "connectnodes A B\n"
                     "connectnodes A B ia ib\n"
                     "connectnodes A B ia\n"
                     "deletenodewithassoc <field.x> 1\n"));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"one:N,(null)", "one:N,id7", "two:kg,KG", "two:kg,",
                                                 "connect:A,B,(null),(null)", "connect:A,B,ia,ib",
                                                 "assoc:0/0:deletenodewithassoc|<field.x>|1"}));
    EXPECT_NE(Summary().find("line 3 - warning: Wrong number of arguments for DeleteNode. They will be ignored."),
              std::string::npos);
    EXPECT_NE(Summary().find("line 8 - warning: Wrong number of arguments for connectnodes."), std::string::npos);
}

TEST_F(ReaderTest, HandlerStopsTheLoadAndAlwaysLeavesAMessage) {
    // The load still returns true after a stop. The message and SymLastLoadComplete tell that the
    // end was not reached.
    EXPECT_TRUE(Load("rec 1\nstop now\nrec 2\n"));
    EXPECT_EQ(g_calls, std::vector<std::string>{"rec|1"});
    EXPECT_NE(Summary().find("line 2 - error: Reading stopped at command stop.\n"), std::string::npos) << Summary();

    g_calls.clear();
    EXPECT_TRUE(Load("fail\nrec 2\n"));
    EXPECT_TRUE(g_calls.empty());
    EXPECT_NE(Summary().find("line 1 - error: Own reason.\n"), std::string::npos);
    // An error from the handler already explains the stop, so the general line must not follow it.
    EXPECT_EQ(Summary().find("Reading stopped"), std::string::npos);
}

// A warning reads as a line skipped: a handler that stops after one still gets the line that says
// the reading ends there, and that line is shown even when the list is too long to show whole.
TEST_F(ReaderTest, StopAfterAWarningSaysTheReadingStopped) {
    EXPECT_TRUE(Load("rec 1\nwarnstop\nrec 2\n"));
    EXPECT_EQ(g_calls, std::vector<std::string>{"rec|1"});
    EXPECT_FALSE(SymLastLoadComplete());
    // Both messages are searched as one text, which also fixes their order: first the warning,
    // then the line about the stop.
    EXPECT_NE(Summary().find("line 2 - warning: Cannot find Node, Ghost.\nline 2 - error: Reading stopped at command "
                             "warnstop.\n"),
              std::string::npos)
        << Summary();

    struct Case {
        const char* stop;
        const char* last;
    };
    const Case cases[] = {{"warnstop", "line 31 - error: Reading stopped at command warnstop.\n"},
                          {"stop", "line 31 - error: Reading stopped at command stop.\n"},
                          {"fail", "line 31 - error: Own reason.\n"},
                          {"rec \"open", "line 31 - error: Missing matching \"\n"}};
    for (const Case& c : cases) {
        std::string text;
        // Thirty unknown commands overfill the message list, so the line that stops the load is
        // number 31.
        for (int i = 0; i < 30; ++i) text += "bad" + std::to_string(i) + "\n";
        text += std::string(c.stop) + "\nrec after\n";
        g_calls.clear();
        EXPECT_TRUE(Load(text));
        const std::string summary = Summary();
        const std::string tail = std::string("*** Too Many Messages ***\n") + c.last;
        ASSERT_GE(summary.size(), tail.size()) << c.stop;
        // Compares the end of the summary only, so nothing may follow the line that names the
        // stop.
        EXPECT_EQ(summary.substr(summary.size() - tail.size()), tail) << c.stop << "\n" << summary;
        EXPECT_TRUE(g_calls.empty()) << c.stop;
    }

    // A file read to its end after a full list adds nothing past the marker, and the next load
    // does not show the former load's stop.
    std::string text;
    for (int i = 0; i < 30; ++i) text += "bad" + std::to_string(i) + "\n";
    EXPECT_TRUE(Load(text + "rec end\n"));
    const std::string tail = "*** Too Many Messages ***\n";
    ASSERT_GE(Summary().size(), tail.size());
    EXPECT_EQ(Summary().substr(Summary().size() - tail.size()), tail) << Summary();
    EXPECT_EQ(Summary().find("Reading stopped"), std::string::npos);
}

struct TableCase {
    const char* text;
    std::vector<std::string> calls;
    const char* message;  // expected in the summary, or null for none
};

TEST_F(ReaderTest, TableBlocks) {
    // In the first case the row "A 17" is spread over the column tags as addcommodity <name> A
    // <commodityId> 17, and "B 18 x" has three values for two columns, which ends the load. In the
    // second the quoted command brings words of its own, <type> and "T 1", which are put in front
    // of the columns of each row.
    const TableCase cases[] = {
        {"$begintable \"addcommodity\" <name> <commodityId>\nA 17\nB 18 x\nrec never\n",
         {"addcommodity|<name>|A|<commodityId>|17"}, "line 3 - error: Wrong number of columns.\n"},
        {"$BeginTable 'rec <type> \"T 1\"' <name>\n# comment\n\nA\n$ENDTABLE\nrec after\n",
         {"rec|<type>|T 1|<name>|A", "rec|after"}, nullptr},
        {"$endtable\nrec never\n", {}, "line 1 - error: Tag <endtable> is out of place.\n"},
        {"$begintable\n", {}, "line 1 - error: No command given for table.\n"},
        {"$begintable rec <a>\n$begintable rec <b>\n", {}, "line 2 - error: Nested table is not allowed.\n"},
        {"$begintable \"rec <a\n", {}, "line 1 - error: Missing matching \"\n"},
        {"$begintable 'rec \"x' <a>\n", {}, "line 1 - error: Missing matching \"\n"},
        {"$begintable rec\nA\n", {}, "line 2 - error: Wrong number of columns.\n"},
        {"$begintable rec <a>\nA\n", {"rec|<a>|A"}, nullptr},  // a file may end inside a table
    };
    for (const auto& c : cases) {
        g_calls.clear();
        EXPECT_TRUE(Load(c.text));
        EXPECT_EQ(g_calls, c.calls) << c.text;
        if (c.message != nullptr) {
            EXPECT_NE(Summary().find(c.message), std::string::npos) << c.text << "\n" << Summary();
        }
        // Holds for each case, also when the file ended inside a table or an error stopped it.
        EXPECT_FALSE(SymInTable());
    }
}

TEST_F(ReaderTest, TableLeftOpenDoesNotReachTheNextFile) {
    // The first file has no end line. If the table were still open, "rec plain" would be taken as
    // a row of two values for one column.
    EXPECT_TRUE(Load("$begintable rec <a>\nA\n"));
    g_calls.clear();
    EXPECT_TRUE(Load("rec plain\n"));
    EXPECT_EQ(g_calls, std::vector<std::string>{"rec|plain"});
}

TEST_F(ReaderTest, WordLimitsAreRefusedNotOverrun) {
    std::string many = "rec";
    for (int i = 0; i < 127; ++i) many += " w";
    EXPECT_TRUE(Load(many + "\n" + many + " w\nrec never\n"));
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_NE(Summary().find("line 2 - error: Too many words in command (at most 128).\n"), std::string::npos);

    // A table whose rows would expand past 128 words is refused at its begin line.
    g_calls.clear();
    std::string wide = "$begintable rec";
    // Each column takes two words in an expanded row, its tag and its value. 64 columns need 1 + 2
    // * 64 = 129 words, one too many, while the 63 below need 127.
    for (int i = 0; i < 64; ++i) wide += " <c" + std::to_string(i) + ">";
    EXPECT_TRUE(Load(wide + "\n"));
    EXPECT_NE(Summary().find("line 1 - error: Too many columns for table"), std::string::npos) << Summary();
    std::string fits = "$begintable rec";
    for (int i = 0; i < 63; ++i) fits += " <c>";
    std::string row;
    for (int i = 0; i < 63; ++i) row += " v";
    EXPECT_TRUE(Load(fits + "\n" + row + "\n"));
    ASSERT_EQ(g_calls.size(), 1u);

    // Stored table words keep at most 1023 bytes.
    g_calls.clear();
    // The angle brackets count too: 1021 letters make a word of 1023 bytes, which fits, and 1022
    // letters make one of 1024.
    EXPECT_TRUE(Load("$begintable rec <" + std::string(1021, 'a') + ">\n"));
    EXPECT_EQ(Summary().find("error"), std::string::npos) << Summary();
    EXPECT_TRUE(Load("$begintable rec <" + std::string(1022, 'a') + ">\n"));
    EXPECT_NE(Summary().find("line 1 - error: Table word is longer than 1023 characters.\n"), std::string::npos);
}

// Lines around one and two of the reader's pieces (4095 bytes) are read whole, plain and packed, also
// with words across a piece's end; the line after them is its own.
TEST_F(ReaderTest, LinesLongerThanAPieceAreReadWhole) {
    std::string words;
    // Each round adds 38 bytes: a blank, the "w" and 36 letters. The loop ends at 4522 bytes, so
    // the line is longer than one piece and has many word limits near the cut. The letter changes
    // from word to word, so a lost or doubled part would show.
    for (int i = 0; words.size() < 4500; ++i) words += " w" + std::string(36, static_cast<char>('a' + i % 26));
    std::vector<std::string> lines = {words.substr(1)};
    // The "rec " in front takes four bytes, so length is the size of the whole line without its
    // newline.
    for (const size_t length : {4094u, 4095u, 4096u, 4097u, 8190u, 8191u, 8192u, 12000u})
        lines.push_back(std::string(length - 4, 'x'));
    for (const bool packed : {false, true}) {
        for (const std::string& line : lines) {
            SCOPED_TRACE(std::to_string(line.size()) + (packed ? " packed" : " plain"));
            g_calls.clear();
            const std::string text = "rec " + line + "\nrec after\n";
            if (packed) {
                const fs::path path = dir_ / "model.sym.gz";
                gzFile out = gzopen(path.c_str(), "wb");
                ASSERT_NE(out, nullptr);
                ASSERT_EQ(gzwrite(out, text.data(), static_cast<unsigned>(text.size())), static_cast<int>(text.size()));
                // Closing writes out the rest of the packed data, so it must come before the load.
                ASSERT_EQ(gzclose(out), Z_OK);
                auto manager = CreateLoadFileManager(path.c_str());
                EXPECT_TRUE(SymLoadFile(nullptr, path.c_str(), manager.get()));
            } else {
                EXPECT_TRUE(Load(text));
            }
            std::string joined = "rec|" + line;
            // Gives the line the form in which Join records it, with bars for the blanks.
            std::replace(joined.begin(), joined.end(), ' ', '|');
            ASSERT_EQ(g_calls.size(), 2u) << Summary();
            EXPECT_EQ(g_calls[0], joined);
            EXPECT_EQ(g_calls[1], "rec|after");
            // A tail taken for a line of its own would be an unknown command and leave a message
            // with its line number.
            EXPECT_EQ(Summary().find("line"), std::string::npos) << Summary();
        }
    }
}

TEST_F(ReaderTest, LongKeywordIsCut) {
    EXPECT_TRUE(Load(std::string(300, 'k') + "\n"));
    // 255 of the 300 letters are kept, and the full stop right after them shows that no more were
    // printed.
    EXPECT_NE(Summary().find("Unknown command " + std::string(255, 'k') + ".\n"), std::string::npos);
}

TEST_F(ReaderTest, ThirtyBadLinesEndWithTooManyMessages) {
    std::string text;
    for (int i = 0; i < 30; ++i) text += "bad" + std::to_string(i) + "\n";
    EXPECT_TRUE(Load(text));
    const std::string summary = Summary();
    const std::string tail = "*** Too Many Messages ***\n";
    ASSERT_GE(summary.size(), tail.size());
    EXPECT_EQ(summary.substr(summary.size() - tail.size()), tail);
    // The early messages are kept and the late ones dropped: "bad0" is listed and "bad29" is not.
    EXPECT_NE(summary.find("line 1 - warning: Unknown command bad0."), std::string::npos);
    EXPECT_EQ(summary.find("bad29"), std::string::npos);
}

TEST_F(ReaderTest, EmptyFileAndEarlyFailures) {
    EXPECT_TRUE(Load(""));
    // An empty file loads without a message. It is not treated as a file that could not be read.
    EXPECT_FALSE(SymLoadMessagesIssued());
    EXPECT_TRUE(g_calls.empty());

    auto manager = CreateLoadFileManager("/nonexistent/dir/x.sym");
    EXPECT_FALSE(SymLoadFile(nullptr, "/nonexistent/dir/x.sym", manager.get()));
    EXPECT_NE(Summary().find("Could not open file \"/nonexistent/dir/x.sym\""), std::string::npos);
    EXPECT_FALSE(SymLoadFile(nullptr, nullptr, manager.get()));
    // Compared as a whole, so it also shows that the message of the former load is gone.
    EXPECT_EQ(Summary(), "No filename given.\n");
    EXPECT_FALSE(SymLoadFile(nullptr, "x.sym", nullptr));
    EXPECT_EQ(Summary(), "Invalid file handle in loading.\n");
}

TEST_F(ReaderTest, ManagerOpenedByTheCallerStaysOpen) {
    fs::path path = dir_ / "open.sym";
    std::ofstream(path) << "rec 1\n";
    auto manager = CreateLoadFileManager(path.c_str());
    // CreateLoadFileManager returns a manager that is already open, and the load must then leave
    // the closing to its owner.
    ASSERT_TRUE(manager->isOpen());
    EXPECT_TRUE(SymLoadFile(nullptr, path.c_str(), manager.get()));
    EXPECT_TRUE(manager->isOpen());
    // This one starts closed, so the load opens it itself and has to close it again.
    StandardLoadFileManager fresh;
    EXPECT_TRUE(SymLoadFile(nullptr, path.c_str(), &fresh));
    EXPECT_FALSE(fresh.isOpen());
    EXPECT_EQ(g_calls.size(), 2u);
}

TEST_F(ReaderTest, DamagedGzipFileIsReported) {
    // A gzip stream cut short: the lines before the cut are read, and the load says the file is damaged.
    fs::path plain = dir_ / "big.sym";
    {
        // The inner block closes the stream, so gzip finds the whole text on disk.
        std::ofstream out(plain);
        for (int i = 0; i < 5000; ++i) out << "rec " << i << " some text to make the stream longer\n";
    }
    fs::path gz = dir_ / "big.sym.gz";
    ASSERT_EQ(std::system(("gzip -n -c " + plain.string() + " > " + gz.string()).c_str()), 0);
    // Half of the stream still unpacks to many lines, but neither the last ones nor the checksum
    // at its end are there.
    fs::resize_file(gz, fs::file_size(gz) / 2);
    auto manager = CreateLoadFileManager(gz.c_str());
    EXPECT_TRUE(SymLoadFile(nullptr, gz.c_str(), manager.get()));
    EXPECT_FALSE(g_calls.empty());
    EXPECT_LT(g_calls.size(), 5000u);
    EXPECT_NE(Summary().find("error: The file could not be read to its end"), std::string::npos) << Summary();
}

TEST_F(ReaderTest, GzipStreamCutInsideALineRunsNoPartOfThatLine) {
    // Records whose every word ends in "x": a record cut anywhere loses that end. Every 40th record is
    // longer than the reader's piece, so cuts fall inside joined lines too.
    fs::path plain = dir_ / "cut.sym";
    // Poorly compressible words, so that the cuts fall inside the long lines as often as their length says.
    std::vector<std::string> records;
    // A fixed start value gives the same words, and so the same cuts, on each run.
    uint32_t state = 4711;
    auto word = [&state](int letters) {
        std::string w;
        for (int k = 0; k < letters; ++k) {
            state = state * 1103515245u + 12345u;
            // The remainder by 23 gives the letters a to w only, so an "x" can't occur inside a
            // word and marks its end.
            w += static_cast<char>('a' + (state >> 16) % 23);
        }
        return w + "x";
    };
    {
        std::ofstream out(plain);
        for (int i = 0; i < 1000; ++i) {
            std::string text = "rec " + std::to_string(i) + "x";
            const bool longer = i % 40 == 39;
            // Sixty words of 101 letters with their blanks come to more than 6000 bytes, well over
            // a piece of 4095.
            for (int w = 0; w < (longer ? 60 : 4); ++w) text += " " + word(longer ? 100 : 8);
            out << text << "\n";
            // Done after the line is written, since the file needs the blanks and the comparison
            // needs the bars.
            std::replace(text.begin(), text.end(), ' ', '|');
            records.push_back(text);
        }
    }
    fs::path whole = dir_ / "cut-whole.sym.gz";
    ASSERT_EQ(std::system(("gzip -n -c " + plain.string() + " > " + whole.string()).c_str()), 0);
    const auto length = fs::file_size(whole);
    fs::path gz = dir_ / "cut.sym.gz";
    int cuts = 0;
    // The last 8 bytes of a gzip file hold its checksum and length. Stopping before them keeps
    // each cut inside the packed data, where some text is lost for certain.
    for (uintmax_t cut = 100; cut < length - 8; cut += 997, ++cuts) {
        // Copied afresh for each cut, because the file is shortened in place.
        fs::copy_file(whole, gz, fs::copy_options::overwrite_existing);
        fs::resize_file(gz, cut);
        g_calls.clear();
        auto manager = CreateLoadFileManager(gz.c_str());
        EXPECT_TRUE(SymLoadFile(nullptr, gz.c_str(), manager.get()));
        EXPECT_FALSE(SymLastLoadComplete()) << "cut at " << cut;
        // Fatal on purpose of the loop below: it keeps the index within records, as well as
        // showing that the load did not reach the last record.
        ASSERT_LT(g_calls.size(), records.size()) << "cut at " << cut;
        for (size_t i = 0; i < g_calls.size(); ++i)
            ASSERT_EQ(g_calls[i], records[i]) << "cut at " << cut << ", record " << i;
    }
    // Guards against a loop that hardly runs, for example if the records packed to a much smaller
    // file.
    EXPECT_GT(cuts, 50);
}

TEST_F(ReaderTest, LargeFilesReportProgress) {
    // Just over the 400000 bytes from which progress is shown. The cut to 399000 further down
    // stays under it and must print nothing.
    std::string text;
    while (text.size() < 420000) text += "rec padding padding padding padding padding padding\n";
    testing::internal::CaptureStdout();
    EXPECT_TRUE(Load(text));
    std::string out = testing::internal::GetCapturedStdout();
    // The number is padded to three places, hence the two blanks before 50.
    EXPECT_NE(out.find("Loaded  50% of model...\r"), std::string::npos) << out.substr(0, 200);
    EXPECT_NE(out.find("Loaded 100% of model...\r"), std::string::npos);
    // Whole seconds of the load's own time: a slow machine (or a run under valgrind) may take some.
    EXPECT_TRUE(std::regex_search(out, std::regex("\nLoaded model in [0-9]+ seconds\\.\n")))
        << out.substr(out.size() > 200 ? out.size() - 200 : 0);

    testing::internal::CaptureStdout();
    EXPECT_TRUE(Load(text.substr(0, 399000)));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(ReaderTest, GzipProgressIsMeasuredAgainstTheEstimate) {
    // Poorly compressible lines, so the compressed length times 26 passes 400000 bytes.
    std::string text;
    uint32_t state = 12345;
    while (text.size() < 300000) {
        text += "rec ";
        for (int i = 0; i < 24; ++i) {
            state = state * 1103515245u + 12345u;
            text += static_cast<char>('a' + (state >> 16) % 26);
        }
        text += "\n";
    }
    fs::path plain = dir_ / "noise.sym";
    std::ofstream(plain) << text;
    fs::path gz = dir_ / "noise.sym.gz";
    ASSERT_EQ(std::system(("gzip -n -c " + plain.string() + " > " + gz.string()).c_str()), 0);
    // Checks the condition the test rests on: below this size the load would print no progress,
    // and the checks further down would fail for another reason.
    ASSERT_GE(fs::file_size(gz) * 26, 400000u);
    testing::internal::CaptureStdout();
    auto manager = CreateLoadFileManager(gz.c_str());
    EXPECT_TRUE(SymLoadFile(nullptr, gz.c_str(), manager.get()));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("% of model...\r"), std::string::npos);
    // The estimate is larger than the text of about 300000 bytes, so the share read stays below
    // it. The 100% therefore has to be printed when the load ends, directly before the closing
    // line.
    EXPECT_NE(out.find("Loaded 100% of model...\r\nLoaded model in "), std::string::npos) << out.substr(out.size() - 80);
}

TEST_F(ReaderTest, EchoWritesItsWords) {
    char buffer[256] = {0};
    // The console goes to a memory buffer. Its 256 bytes are enough for the two short lines.
    FILE* out = fmemopen(buffer, sizeof buffer, "w");
    FILE* before = ConsoleOut();
    SetConsoleOut(out);
    EXPECT_TRUE(Load("ECHO hello \"big world\"\necho\n"));
    // The stream holds its text back until it is flushed, so buffer would still be empty without
    // this.
    std::fflush(out);
    SetConsoleOut(before);
    // The keyword is left out, a blank follows each word, and an "echo" without words gives an
    // empty line.
    EXPECT_STREQ(buffer, "hello big world \n\n");
}

// Fixture files ---------------------------------------------------------------------------------------

std::string Fixture(const char* name) { return std::string(TAV_TESTDATA_DIR) + "/symfile/" + name; }

// Reads the fixture where it lies, through the same tables as Load, and returns the load's result
// in the same way.
bool LoadFixture(const char* name) {
    const std::string path = Fixture(name);
    auto manager = CreateLoadFileManager(path.c_str());
    return SymLoadFile(nullptr, path.c_str(), manager.get());
}

TEST_F(ReaderTest, FixtureByteOrderMark) {
    EXPECT_TRUE(LoadFixture("bom.sym"));
    EXPECT_EQ(g_calls, std::vector<std::string>{"addperiod|<name>|Jan"});
    EXPECT_NE(Summary().find("line 2 - warning: Unknown command \xEF\xBB\xBF" "addperiod."), std::string::npos)
        << Summary();
}

TEST_F(ReaderTest, FixtureTableWithTooManyColumns) {
    EXPECT_TRUE(LoadFixture("table_columns.sym"));
    EXPECT_EQ(g_calls, std::vector<std::string>{"addcommodity|<name>|A|<commodityId>|17"});
    EXPECT_NE(Summary().find("line 3 - error: Wrong number of columns.\n"), std::string::npos) << Summary();
}

TEST_F(ReaderTest, FixturePlainAndGzipGiveTheSameCommands) {
    char buffer[512] = {0};
    FILE* out = fmemopen(buffer, sizeof buffer, "w");
    FILE* before = ConsoleOut();
    SetConsoleOut(out);
    EXPECT_TRUE(LoadFixture("model.sym"));
    // A copy, because g_calls is cleared and filled again by the packed file.
    const std::vector<std::string> plain = g_calls;
    g_calls.clear();
    EXPECT_TRUE(LoadFixture("model.sym.gz"));
    SetConsoleOut(before);
    EXPECT_EQ(g_calls, plain);
    // Spelt out besides the comparison above, which two equally wrong readings would pass as well.
    EXPECT_EQ(plain, (std::vector<std::string>{
                         "addperiod|<name>|Jan|<targetOpen>|3",
                         "addcommodity|<family>|Metals|<name>|Steel|<commodityId>|17|<description>|Rolled steel, 2mm",
                         "addcommodity|<family>|Metals|<name>|Copper|<commodityId>|undefined|<description>|Cathode \"A\"",
                         "addcommodity|<name>|Wood|<description>|Pine, dried|<period>|Jan",
                     }));
    EXPECT_STREQ(buffer, "loaded model.sym \nloaded model.sym \n");
    // The test tables have no "renamecommodity" row.
    EXPECT_NE(Summary().find("line 12 - warning: Unknown command renamecommodity."), std::string::npos) << Summary();
}

}  // namespace

// The main window's steps around a load: selection actions off before the first line, the level
// combo refilled and the view-option buttons updated at the end, also after a line that stopped the
// load; a file that cannot be opened reaches none of them.
TEST_F(ReaderTest, WindowStepsFrameTheLoad) {
    // Static so that the hooks can write to it without captures.
    static std::string steps;
    steps.clear();
    SymLoadWindowHooks().disableSelectionActions = [] { steps += "d"; };
    SymLoadWindowHooks().fillPeriodGroupLevelCombo = [] { steps += "c"; };
    SymLoadWindowHooks().updateViewOptionButtons = [] { steps += "v"; };
    EXPECT_TRUE(Load("rec a\n"));
    EXPECT_EQ(steps, "dcv");
    steps.clear();
    // The result is not looked at here. What counts is that the two closing steps still run after
    // "fail" has stopped the load.
    Load("rec a\nfail\nrec b\n");
    EXPECT_EQ(steps, "dcv");
    steps.clear();
    auto manager = CreateLoadFileManager((dir_ / "missing.sym").c_str());
    EXPECT_FALSE(SymLoadFile(nullptr, (dir_ / "missing.sym").c_str(), manager.get()));
    EXPECT_EQ(steps, "");
    // The hooks are global, so an empty set is put back to keep later loads from calling these
    // lambdas.
    SymLoadWindowHooks() = SymLoadWindowHookSet{};
}
