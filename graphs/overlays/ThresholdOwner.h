#pragma once

// The amplitude provider whose harmonic families take the threshold line's value when its drag
// ends.
class IThresholdOwner {
public:
    virtual ~IThresholdOwner() = default;
    virtual void SetThreshold(double value) = 0;
};
