// Message buffers: one table of slots, a handle is a slot's index; freed slots are reused, the table
// never shrinks.
#include "symfile/messagebuf.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Hands out small integer handles for growable texts and keeps a newline count beside each text,
// so that ordinary appends can be cut off at the limit. Calls that take a handle resolve it
// through SlotOf, which yields null for a bad or freed one, and the caller then does nothing or
// returns an empty result.
struct MessageSlot {
    std::unique_ptr<std::string> text;  // null for a free slot
    int32_t lines = 0;
};

std::vector<MessageSlot>& Slots() {
    static std::vector<MessageSlot> slots;
    return slots;
}

// The pointer aims into the vector, so it must not be kept across NewMessageBuffer, whose
// emplace_back may move the slots.
MessageSlot* SlotOf(int32_t handle) {
    auto& slots = Slots();
    if (handle < 0 || static_cast<size_t>(handle) >= slots.size() || !slots[handle].text) return nullptr;
    return &slots[handle];
}

// Counts newlines, so an unterminated last line adds nothing: "a\nb" gives 1.
int32_t CountLines(const char* text, size_t length) {
    int32_t lines = 0;
    for (size_t i = 0; i < length; ++i)
        if (text[i] == '\n') ++lines;
    return lines;
}

}  // namespace

int32_t NewMessageBuffer() {
    auto& slots = Slots();
    size_t handle = 0;
    while (handle < slots.size() && slots[handle].text) ++handle;
    if (handle == slots.size()) slots.emplace_back();
    slots[handle].text = std::make_unique<std::string>();
    slots[handle].text->reserve(2048);
    slots[handle].lines = 0;
    return static_cast<int32_t>(handle);
}

bool AppendMessage(int32_t handle, const char* text) {
    MessageSlot* slot = SlotOf(handle);
    if (slot == nullptr || text == nullptr || slot->lines >= kMessageBufferMaxLines) return false;
    size_t length = std::strlen(text);
    int32_t lines = CountLines(text, length);
    // With 24 lines held, a text with one newline makes 25 and is replaced, while one without a
    // newline still fits.
    const bool fits = slot->lines + lines < kMessageBufferMaxLines;
    if (!fits) {
        text = kTooManyMessages;
        length = sizeof kTooManyMessages - 1;
        lines = 1;
    }
    slot->text->append(text, length);
    slot->lines += lines;
    return fits;
}

void AppendMessageBeyondLimit(int32_t handle, const char* text) {
    MessageSlot* slot = SlotOf(handle);
    if (slot == nullptr || text == nullptr) return;
    const size_t length = std::strlen(text);
    slot->text->append(text, length);
    // The count may pass the limit here; AppendMessage's >= test still refuses then.
    slot->lines += CountLines(text, length);
}

const char* GetMessageText(int32_t handle) {
    MessageSlot* slot = SlotOf(handle);
    return slot != nullptr ? slot->text->c_str() : "";
}

bool HasMessages(int32_t handle) {
    MessageSlot* slot = SlotOf(handle);
    return slot != nullptr && !slot->text->empty();
}

void FreeMessageBuffer(int32_t handle) {
    if (MessageSlot* slot = SlotOf(handle)) {
        // The null text is what marks the slot free, so a second free finds no slot.
        slot->text.reset();
        slot->lines = 0;
    }
}
