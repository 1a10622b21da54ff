#pragma once

class ofAbstractParameter;

// Writes a parameter tree into some stored form and reads it back.
class ofBaseSerializer {
public:
    virtual ~ofBaseSerializer() = default;
    virtual void serialize(const ofAbstractParameter& parameter) = 0;
    virtual void deserialize(ofAbstractParameter& parameter) = 0;
};
