#pragma once

// The probe geometry of one orbit record: a point measured by the two displacement probes (A,
// B) turned into the machine's X-Y plane shown on screen, and back, with the record's probe
// mounting angles. Labels of orbit graphs store their anchor in probe axes so that they stay on
// the shaft path when the angles change; the label conversions go through this.
class OrbitProbeTransform {
public:
    virtual ~OrbitProbeTransform() = default;
    // Probe values to the screen plane.
    virtual void ConvertAbToXy(double a, double b, double& x, double& y) = 0;
    // The inverse; the outputs stay as they are when the angles admit none.
    virtual void ConvertXyToAb(double x, double y, double& a, double& b) = 0;
};
