// Gzip stream buffer over zlib's gzFile: characters pass one by one to gzwrite, reading goes
// through a 1024-byte get area filled by gzread.
#include "foundation/util/ogzipstream.h"

#include "foundation/util/kefexception.h"

GZipStreamBuf::GZipStreamBuf(const std::string& name, const char* mode) : fileName(name)
{
    file = gzopen(name.c_str(), mode);
}

GZipStreamBuf::~GZipStreamBuf()
{
    CloseFile();
}

int GZipStreamBuf::CloseFile()
{
    // gzclose(NULL) reports Z_STREAM_ERROR, which is what a second close answers.
    const int result = gzclose(file);
    file = nullptr;
    return result;
}

int GZipStreamBuf::overflow(int c)
{
    if (!file)
        throw KefException("Could not open file: " + fileName);
    if (c != traits_type::eof()) {
        const char byte = traits_type::to_char_type(c);
        if (gzwrite(file, &byte, 1) != 1)
            return traits_type::eof();
    }
    return 0;
}

int GZipStreamBuf::underflow()
{
    if (!file)
        throw KefException("Could not open file: " + fileName);
    if (gptr() && gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    const int count = gzread(file, readBuffer, sizeof readBuffer);
    if (count <= 0)  // end of data, or a damaged stream (negative count)
        return traits_type::eof();
    setg(readBuffer, readBuffer, readBuffer + count);
    return traits_type::to_int_type(*gptr());
}

OGZipStream::OGZipStream(const std::string& fileName, const char* mode)
    : GZipStreamBuf(fileName, mode), std::ostream(static_cast<GZipStreamBuf*>(this))
{
    if (!IsOpen())
        setstate(std::ios::failbit);
}

OGZipStream::~OGZipStream() = default;

int OGZipStream::close()
{
    const int result = CloseFile();
    // Standard streams swallow exceptions of their buffer unless badbit is in the exception mask;
    // with it, a write after close reaches the caller as the buffer's KefException.
    if (!bad())
        exceptions(std::ios::badbit);
    return result;
}
