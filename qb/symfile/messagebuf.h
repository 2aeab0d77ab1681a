// Message buffers: numbered, process-wide text buffers that collect the warning and error lines of one
// operation (a load, a dialog's check) for showing together at its end, capped at 25 lines.
#pragma once

#include <cstdint>

// The line that replaces a text which would bring a buffer to 25 lines or more; nothing is taken after.
inline constexpr const char kTooManyMessages[] = "*** Too Many Messages ***\n";
inline constexpr int32_t kMessageBufferMaxLines = 25;

// Opens an empty buffer and returns its handle; the lowest freed handle is reused first.
int32_t NewMessageBuffer();

// Appends the text. A buffer holding 25 lines (newlines) takes nothing; a text that would bring it to
// 25 lines or more is replaced by kTooManyMessages, which counts as one line. Unknown or freed handles
// and a null text are ignored. True when the text itself was appended.
bool AppendMessage(int32_t handle, const char* text);
// Appends the text whatever the buffer holds, after kTooManyMessages too: for the one line that must
// not be cut off (why a load stopped early).
void AppendMessageBeyondLimit(int32_t handle, const char* text);

// The buffer's text, owned by the buffer and valid until the next AppendMessage or FreeMessageBuffer on
// it; "" for an unknown or freed handle.
const char* GetMessageText(int32_t handle);

// True when the buffer's text is not empty.
bool HasMessages(int32_t handle);

// Frees the buffer's text; its handle becomes free for the next NewMessageBuffer.
void FreeMessageBuffer(int32_t handle);
