#include "ofVideoPlayer.h"

#include "ofLog.h"

struct ofVideoPlayer::Impl {};

ofVideoPlayer::ofVideoPlayer() = default;
ofVideoPlayer::~ofVideoPlayer() = default;
ofVideoPlayer::ofVideoPlayer(ofVideoPlayer&&) noexcept = default;
ofVideoPlayer& ofVideoPlayer::operator=(ofVideoPlayer&&) noexcept = default;

bool ofVideoPlayer::load(const std::string& path) {
    ofLogError("ofVideoPlayer") << "cannot load " << path << ": video playback is not available yet";
    return false;
}
void ofVideoPlayer::setLoopType(ofLoopType) {}
void ofVideoPlayer::play() {}
void ofVideoPlayer::update() {}
void ofVideoPlayer::draw(float, float, float, float) const {}
bool ofVideoPlayer::isLoaded() const { return false; }
bool ofVideoPlayer::isFrameNew() const { return false; }
float ofVideoPlayer::getWidth() const { return 0.f; }
float ofVideoPlayer::getHeight() const { return 0.f; }
void ofVideoPlayer::closeMovie() {}
void ofVideoPlayer::close() {}
