#pragma once

#include <memory>
#include <string>

enum ofLoopType {
    OF_LOOP_NONE = 0x01,
    OF_LOOP_PALINDROME = 0x02,
    OF_LOOP_NORMAL = 0x03,
};

// Plays a movie file into a texture. Decoding runs on a thread of its own,
// which keeps the next frames ready; update() only picks the frame due by
// the wall-clock time since play() and uploads it, so the main thread's
// share stays small even for full-HD material.
class ofVideoPlayer {
public:
    ofVideoPlayer();
    ~ofVideoPlayer();
    ofVideoPlayer(const ofVideoPlayer&) = delete;
    ofVideoPlayer& operator=(const ofVideoPlayer&) = delete;

    // What is not a regular file (links followed: a named pipe, a device,
    // a folder) is refused at once: false, an error logged under
    // "ofVideoPlayer" with the reason, and the player stays unloaded.
    // Otherwise starts opening the movie and decoding its first frame on
    // the player's thread and returns true at once; the player counts as
    // loaded from here on. When the file cannot be opened or decoded, or its
    // pictures are too large (ofVideoMaxPixels), the update() that learns so
    // logs an error under "ofVideoPlayer" and unloads the player. Pictures
    // wider or taller than the graphics card's texture limit are scaled down
    // to fit, with a notice.
    bool load(const std::string& path);
    void setLoopType(ofLoopType state);
    // The clock starts now, or with the first picture when the movie is
    // still opening.
    void play();
    // Brings in the newest frame that is due; call once per frame.
    void update();
    // Draws the current frame stretched into the rectangle.
    void draw(float x, float y, float w, float h) const;

    bool isLoaded() const;
    bool isFrameNew() const;
    // The movie's own size; 0 until it is open.
    float getWidth() const;
    float getHeight() const;

    void closeMovie();
    void close();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;  // never null: the player is neither moved nor reset
};
