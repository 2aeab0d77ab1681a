// OGZipStream: a standard output stream whose bytes are written gzip-compressed through zlib,
// so that code writing command lines or publications to a stream can produce ".gz" files. Output
// is collected in a put area and handed to gzwrite in blocks, never a character at a time.
#pragma once

#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

#include <zlib.h>

class GZipStreamBuf : public std::streambuf {
public:
    GZipStreamBuf(const std::string& fileName, const char* mode);
    ~GZipStreamBuf() override;
    GZipStreamBuf(const GZipStreamBuf&) = delete;
    GZipStreamBuf& operator=(const GZipStreamBuf&) = delete;

    bool IsOpen() const { return file != nullptr; }
    int CloseFile();  // gzclose's result; the handle becomes null
    // The errno value of the first write or close that failed (EIO where zlib gives none); 0 when
    // none failed.
    int WriteError() const { return writeError; }

protected:
    int overflow(int c) override;
    int sync() override;
    int underflow() override;

private:
    // Hands the put area to gzwrite; false when zlib refuses the data.
    bool WritePending();

    // Notes the reason of a failure of zlib's writing or closing, the first one only.
    void NoteWriteError(bool closed);

    gzFile file = nullptr;
    int writeError = 0;
    char readBuffer[1024];
    std::unique_ptr<char[]> writeBuffer;
    std::string fileName;
};

class OGZipStream : public GZipStreamBuf, public std::ostream {
public:
    // mode is a gzopen mode: "wb" creates or replaces, "ab" appends a further gzip member.
    // A failed open leaves the stream in the failed state; nothing is thrown.
    OGZipStream(const std::string& fileName, const char* mode);
    ~OGZipStream() override;

    // Writes the data zlib still holds and the gzip trailer. Returns 0 or a negative zlib code.
    int close();
};
