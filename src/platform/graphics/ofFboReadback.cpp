/*
 * Runs a fixed ring of pixel-pack buffers. read() takes the first free slot, sizes its buffer to
 * the layer and queues glReadPixels into it; map() hands out the bytes of a busy slot, and
 * release() unmaps the slot and frees it. A slot stays busy from read() until release(), so every
 * slot that is read must be released or read() runs out of slots. The copy helpers flip the rows,
 * unpremultiply them and handle all-zero rows separately.
 */
#include "ofFboReadback.h"

#include <cstdint>
#include <cstring>

#include "ofAppGLFWWindow.h"
#include "ofFbo.h"
#include "ofGLState.h"
#include "ofLog.h"

// A ring of zero slots becomes one slot.
ofFboReadback::ofFboReadback(std::size_t slots) : slots_(slots == 0 ? 1 : slots) {}

ofFboReadback::~ofFboReadback() {
    if (!of_detail::hasCurrentContext()) return;  // the context took the buffers with it
    for (Slot& s : slots_) {
        if (s.buffer == 0) continue;
        if (s.mapped) {
            ofgl::BufferBindingScope bound(GL_PIXEL_PACK_BUFFER, s.buffer);
            glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        }
        glDeleteBuffers(1, &s.buffer);
    }
}

std::size_t ofFboReadback::freeSlots() const {
    std::size_t n = 0;
    for (const Slot& s : slots_) n += s.busy ? 0 : 1;
    return n;
}

int ofFboReadback::read(const ofFbo& layer) {
    if (!layer.isAllocated() || !of_detail::hasCurrentContext()) return -1;
    std::size_t index = 0;
    while (index < slots_.size() && slots_[index].busy) ++index;
    if (index == slots_.size()) return -1;
    Slot& s = slots_[index];
    const int w = static_cast<int>(layer.getWidth());
    const int h = static_cast<int>(layer.getHeight());
    const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;

    if (s.buffer == 0) glGenBuffers(1, &s.buffer);
    {
        ofgl::BufferBindingScope bound(GL_PIXEL_PACK_BUFFER, s.buffer);
        // Storage is reallocated only when the layer's byte size changes; a layer of the same size
        // reuses it.
        if (s.capacity != bytes) {
            glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_READ);
            s.capacity = bytes;
        }
        ofgl::FramebufferScope source(layer.getFramebuffer());
        ofgl::PackScope rows;
        // With a pack buffer bound, the null pointer means offset 0 in that buffer, so the call
        // queues the copy instead of waiting for it.
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    }

    s.width = w;
    s.height = h;
    s.busy = true;
    return static_cast<int>(index);
}

const unsigned char* ofFboReadback::map(int slot) {
    // Only a slot handed out by read() and not yet released can be mapped.
    if (slot < 0 || static_cast<std::size_t>(slot) >= slots_.size() || !slots_[slot].busy) return nullptr;
    Slot& s = slots_[static_cast<std::size_t>(slot)];
    if (!of_detail::hasCurrentContext()) return nullptr;  // the window is gone, and the buffer with it
    void* data = nullptr;
    {
        ofgl::BufferBindingScope bound(GL_PIXEL_PACK_BUFFER, s.buffer);
        data = glMapBuffer(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY);
    }
    if (!data) {
        ofLogError("ofFbo") << "read-back buffer could not be mapped";
        return nullptr;
    }
    // Recorded so that release() and the destructor unmap the buffer.
    s.mapped = true;
    return static_cast<const unsigned char*>(data);
}

void ofFboReadback::release(int slot) {
    if (slot < 0 || static_cast<std::size_t>(slot) >= slots_.size()) return;
    Slot& s = slots_[static_cast<std::size_t>(slot)];
    if (s.mapped && of_detail::hasCurrentContext()) {
        ofgl::BufferBindingScope bound(GL_PIXEL_PACK_BUFFER, s.buffer);
        glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        s.mapped = false;
    }
    // The slot is freed even when there is no context to unmap it.
    s.busy = false;
}

namespace {

// Copies the rows that hold something; calls `empty(y)` for the others.
template <typename OnEmpty>
void copyRows(const unsigned char* bottomUp, std::size_t width, std::size_t height, unsigned char* topDown,
              OnEmpty empty) {
    const std::size_t stride = width * 4;
    for (std::size_t y = 0; y < height; ++y) {
        // Output row 0 reads the last source row.
        const unsigned char* src = bottomUp + (height - 1 - y) * stride;
        unsigned char* dst = topDown + y * stride;
        // Most rows of a caption are empty: test in words before copying.
        std::size_t i = 0;
        std::uint64_t any = 0;
        // Tests eight bytes at a time and stops at the first nonzero word; the byte loop handles
        // the 4 bytes left over when the width is odd.
        for (; i + 8 <= stride && any == 0; i += 8) {
            std::uint64_t v;
            std::memcpy(&v, src + i, 8);
            any |= v;
        }
        for (; i < stride && any == 0; ++i) any |= src[i];
        // All-zero bytes are transparent black and already straight alpha, so only the callback
        // runs.
        if (any == 0) {
            empty(y);
            continue;
        }
        std::memcpy(dst, src, stride);
        ofUnpremultiplyRGBA(dst, width);
    }
}

}  // namespace

void ofCopyReadbackToPixels(const unsigned char* bottomUp, std::size_t width, std::size_t height,
                            unsigned char* topDown) {
    copyRows(bottomUp, width, height, topDown,
             [&](std::size_t y) { std::memset(topDown + y * width * 4, 0, width * 4); });
}

void ofCopyReadbackToPixels(const unsigned char* bottomUp, std::size_t width, std::size_t height,
                            unsigned char* topDown, std::vector<unsigned char>& emptyRows) {
    // Reset to 0 first, so rows the callback never marks read as holding something.
    emptyRows.assign(height, 0);
    copyRows(bottomUp, width, height, topDown, [&](std::size_t y) { emptyRows[y] = 1; });
}
