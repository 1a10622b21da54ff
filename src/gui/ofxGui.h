#pragma once

// The parameter panel and its controls.

#include "ofxBaseGui.h"
#include "ofxButton.h"
#include "ofxColorSlider.h"
#include "ofxGuiDefaults.h"
#include "ofxGuiGroup.h"
#include "ofxLabel.h"
#include "ofxPanel.h"
#include "ofxSlider.h"
#include "ofxToggle.h"
#include "ofxVecSlider.h"
