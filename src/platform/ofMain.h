#pragma once

// Everything the platform layer offers the layers above it.

#include "ofAppRunner.h"
#include "ofBaseApp.h"
#include "ofColor.h"
#include "ofEvent.h"
#include "ofEvents.h"
#include "ofFileUtils.h"
#include "ofLog.h"
#include "ofMath.h"
#include "ofParameter.h"
#include "ofRectangle.h"
#include "ofStringConv.h"
#include "ofVec2f.h"
#include "ofVec3f.h"

// Units that land one by one; each is included once it exists.
#if __has_include("ofGraphics.h")
#include "ofGraphics.h"
#endif
#if __has_include("ofPolyline.h")
#include "ofPolyline.h"
#endif
#if __has_include("ofPath.h")
#include "ofPath.h"
#endif
#if __has_include("ofTrueTypeFont.h")
#include "ofTrueTypeFont.h"
#endif
#if __has_include("ofTexture.h")
#include "ofTexture.h"
#endif
#if __has_include("ofFbo.h")
#include "ofFbo.h"
#endif
#if __has_include("ofPixels.h")
#include "ofPixels.h"
#endif
#if __has_include("ofImage.h")
#include "ofImage.h"
#endif
#if __has_include("ofVideoPlayer.h")
#include "ofVideoPlayer.h"
#endif
#if __has_include("ofSystemUtils.h")
#include "ofSystemUtils.h"
#endif
