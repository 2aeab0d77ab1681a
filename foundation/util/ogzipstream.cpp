// Gzip stream buffer over zlib's gzFile: writing goes through a 64 KiB put area emptied into
// gzwrite, reading through a 1024-byte get area filled by gzread.
#include "foundation/util/ogzipstream.h"

#include "foundation/util/kefexception.h"

#include <cerrno>

namespace {
constexpr std::size_t kWriteBufferSize = 64 * 1024;
}

GZipStreamBuf::GZipStreamBuf(const std::string& name, const char* mode) : fileName(name)
{
    file = gzopen(name.c_str(), mode);
    if (file && mode[0] != 'r') {
        writeBuffer = std::make_unique<char[]>(kWriteBufferSize);
        setp(writeBuffer.get(), writeBuffer.get() + kWriteBufferSize);
    }
}

GZipStreamBuf::~GZipStreamBuf()
{
    CloseFile();
}

void GZipStreamBuf::NoteWriteError(bool closed)
{
    const int error = errno;
    if (writeError != 0)
        return;
    int code = Z_ERRNO;
    if (!closed && file)
        gzerror(file, &code);
    writeError = code == Z_ERRNO && error != 0 ? error : EIO;
}

bool GZipStreamBuf::WritePending()
{
    const std::ptrdiff_t pending = pptr() - pbase();
    if (pending <= 0)
        return true;
    errno = 0;
    const int written = gzwrite(file, pbase(), static_cast<unsigned>(pending));
    setp(pbase(), epptr());
    if (written != pending)
        NoteWriteError(false);
    return written == pending;
}

int GZipStreamBuf::sync()
{
    if (!file)
        return 0;
    return WritePending() ? 0 : -1;
}

int GZipStreamBuf::CloseFile()
{
    // Data zlib refused on the way out makes the file incomplete, whatever gzclose says after.
    const bool written = !file || WritePending();
    // Later writes reach overflow, which reports the closed file.
    setp(nullptr, nullptr);
    // gzclose(NULL) reports Z_STREAM_ERROR, which is what a second close answers.
    const bool open = file != nullptr;
    errno = 0;
    const int result = gzclose(file);
    file = nullptr;
    if (open && result != Z_OK)
        NoteWriteError(true);
    return result == Z_OK && !written ? Z_ERRNO : result;
}

int GZipStreamBuf::overflow(int c)
{
    if (!file)
        throw KefException("Could not open file: " + fileName);
    if (!pbase()) {  // opened for reading: nothing to buffer into
        const char byte = traits_type::to_char_type(c);
        if (c == traits_type::eof() || gzwrite(file, &byte, 1) == 1)
            return traits_type::not_eof(c);
        NoteWriteError(false);
        return traits_type::eof();
    }
    if (!WritePending())
        return traits_type::eof();
    if (c != traits_type::eof()) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int GZipStreamBuf::underflow()
{
    if (!file)
        throw KefException("Could not open file: " + fileName);
    if (gptr() && gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    const int count = gzread(file, readBuffer, sizeof readBuffer);
    // A damaged stream (a negative count), or a file cut off inside it (zlib says so only through
    // its error state), must not read as a shorter text: the reading stream turns bad.
    int code = Z_OK;
    if (count < static_cast<int>(sizeof readBuffer))
        gzerror(file, &code);
    if (count < 0 || code == Z_BUF_ERROR || (code != Z_OK && code != Z_STREAM_END))
        throw KefException("Damaged gzip input: " + fileName);
    if (count == 0)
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
