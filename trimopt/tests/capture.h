// Test aid: collects what a standard stream receives while it lives.
#pragma once

#include <ostream>
#include <sstream>
#include <string>

class StreamCapture {
public:
    explicit StreamCapture(std::ostream &stream) : stream_(stream), old_(stream.rdbuf(buffer_.rdbuf())) {}
    ~StreamCapture() { stream_.rdbuf(old_); }
    std::string text() const { return buffer_.str(); }

private:
    std::ostream &stream_;
    std::ostringstream buffer_;
    std::streambuf *old_;
};
