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

    // Opens the movie and decodes its first frame. False, with an error
    // logged under "ofVideoPlayer", when the file cannot be opened or
    // decoded; the player is then unloaded.
    bool load(const std::string& path);
    void setLoopType(ofLoopType state);
    void play();
    // Brings in the newest frame that is due; call once per frame.
    void update();
    // Draws the current frame stretched into the rectangle.
    void draw(float x, float y, float w, float h) const;

    bool isLoaded() const;
    bool isFrameNew() const;
    float getWidth() const;
    float getHeight() const;

    void closeMovie();
    void close();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;  // never null: the player is neither moved nor reset
};
