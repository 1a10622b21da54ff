#pragma once

#include <GL/glew.h>

#include <cstddef>
#include <vector>

class ofFbo;

// Reads layers back through a small ring of pixel-buffer objects, so that a
// read does not hold up the frame that asks for it: read() only queues the
// copy, and the bytes are looked at later through map(), by then usually
// ready. The buffers are allocated once and reused. GL thread only, except
// that the bytes map() exposes may be read on any thread until release().
class ofFboReadback {
public:
    explicit ofFboReadback(std::size_t slots = 3);
    ~ofFboReadback();
    ofFboReadback(const ofFboReadback&) = delete;
    ofFboReadback& operator=(const ofFboReadback&) = delete;

    // Queues a copy of the layer into a free slot; the slot, or -1 when every
    // slot is in use or the layer is not allocated.
    int read(const ofFbo& layer);
    // The slot's bytes as GL holds them: RGBA, bottom row first, colour
    // premultiplied by alpha. Waits for the copy if it is still running.
    // Null when the buffer cannot be mapped.
    const unsigned char* map(int slot);
    // Gives the slot back (unmapping it first when mapped).
    void release(int slot);

    std::size_t freeSlots() const;
    int width(int slot) const { return slots_[static_cast<std::size_t>(slot)].width; }
    int height(int slot) const { return slots_[static_cast<std::size_t>(slot)].height; }

private:
    struct Slot {
        GLuint buffer = 0;
        std::size_t capacity = 0;
        int width = 0;
        int height = 0;
        bool busy = false;
        bool mapped = false;
    };
    std::vector<Slot> slots_;
};

// Turns a GL read-back (bottom row first, premultiplied colour) into what a
// file holds: top row first, straight alpha. Transparent rows are only
// cleared.
void ofCopyReadbackToPixels(const unsigned char* bottomUp, std::size_t width, std::size_t height,
                            unsigned char* topDown);
// The same, except that transparent rows are neither copied nor cleared:
// `emptyRows` gets one byte a row, top first, 1 where the row is transparent
// (its bytes in `topDown` are left as they were) and 0 elsewhere. Most rows
// of a caption are transparent, and a writer given the map skips them
// without looking (ofSaveImage with the map).
void ofCopyReadbackToPixels(const unsigned char* bottomUp, std::size_t width, std::size_t height,
                            unsigned char* topDown, std::vector<unsigned char>& emptyRows);
