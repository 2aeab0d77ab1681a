// Message buffers: the 25-line cap with its marker line, growth, and handle reuse.
#include "symfile/messagebuf.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Counts line ends, not lines: a last text without a newline adds nothing, so "a\nb" counts 1.
int CountLines(const std::string& text) {
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

// Every test frees what it opens, so handles start from 0 in each.
class MessageBufferTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (int32_t h : opened_) FreeMessageBuffer(h);
    }
    // Open buffers through this so that TearDown frees them; a handle left open would shift the
    // numbers that the next test gets.
    int32_t Open() {
        opened_.push_back(NewMessageBuffer());
        return opened_.back();
    }
    std::vector<int32_t> opened_;
};

TEST_F(MessageBufferTest, ThirtyOneLineTextsKeep24ThenTheMarker) {
    int32_t h = Open();
    for (int i = 1; i <= 30; ++i) AppendMessage(h, ("line " + std::to_string(i) + "\n").c_str());
    std::string text = GetMessageText(h);
    // The first 24 texts stay, the 25th is replaced by the marker and the five after it are
    // dropped. The marker is 26 characters long with its newline, which is the length cut from the
    // end below.
    EXPECT_EQ(CountLines(text), 25);
    EXPECT_NE(text.find("line 24\n"), std::string::npos);
    EXPECT_EQ(text.find("line 25\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 26), "*** Too Many Messages ***\n");
    // A full buffer takes not even a text without a newline.
    AppendMessage(h, "tail");
    EXPECT_EQ(GetMessageText(h), text);
}

TEST_F(MessageBufferTest, ManyLinesAtOnceBecomeTheMarkerAndLeaveRoom) {
    int32_t h = Open();
    for (int i = 0; i < 20; ++i) AppendMessage(h, "x\n");
    // Twenty lines plus these ten would make 30, so the whole text gives way to one marker line,
    // 21 in all. That does not close the buffer: three more lines bring it to 24.
    AppendMessage(h, "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n");
    std::string text = GetMessageText(h);
    EXPECT_EQ(CountLines(text), 21);
    EXPECT_EQ(text.substr(text.size() - 26), "*** Too Many Messages ***\n");
    AppendMessage(h, "a\nb\nc\n");  // 24 lines: still taken
    EXPECT_EQ(CountLines(GetMessageText(h)), 24);
    AppendMessage(h, "no newline");  // no line: taken
    EXPECT_NE(std::string(GetMessageText(h)).find("no newline"), std::string::npos);
}

TEST_F(MessageBufferTest, LongTextsArriveWhole) {
    int32_t h = Open();
    std::string big(3000, 'a');
    AppendMessage(h, big.c_str());
    std::string bigger(10000, 'b');
    AppendMessage(h, bigger.c_str());
    EXPECT_EQ(std::string(GetMessageText(h)), big + bigger);
}

TEST_F(MessageBufferTest, HandlesAreReusedAndUnknownHandlesAreHarmless) {
    int32_t a = NewMessageBuffer();
    int32_t b = NewMessageBuffer();
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    FreeMessageBuffer(a);
    EXPECT_EQ(NewMessageBuffer(), 0);
    // These handles did not come through Open, so they are listed by hand for TearDown.
    opened_ = {0, 1};

    EXPECT_FALSE(HasMessages(0));
    AppendMessage(0, "File: \"x\"\n\n");
    EXPECT_TRUE(HasMessages(0));
    EXPECT_FALSE(HasMessages(1));

    for (int32_t bad : {-1, 7, 1000}) {
        AppendMessage(bad, "ignored\n");
        EXPECT_FALSE(HasMessages(bad));
        EXPECT_STREQ(GetMessageText(bad), "");
        FreeMessageBuffer(bad);
    }
    // A freed handle behaves like an unknown one: the append is dropped and the text reads empty.
    FreeMessageBuffer(1);
    AppendMessage(1, "after free\n");
    EXPECT_STREQ(GetMessageText(1), "");
}

}  // namespace
