// Balancing project files from outside: the input is the project file. A project that loads
// keeps only whole run groups, and every result query answers without touching memory it
// does not own.
#include "analyser/project/ProjectBalancer.h"

#include "FuzzSupport.h"

using namespace k220;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    fuzz::WriteInput("balance.bal", data, size);
    const uint32_t defaultCharacteristic = 1;
    ProjectBalancer project(&defaultCharacteristic);
    if (project.Open(fuzz::Scratch() + "/work", "balance.bal") != 0) {
        if (!project.runs.empty() || project.isOpen)
            fuzz::Fail("a failed load left runs behind");
        return 0;
    }
    const int32_t planes = project.PlaneCount();
    if (project.runs.size() != static_cast<size_t>(project.GroupCount()) * static_cast<size_t>(planes))
        fuzz::Fail("a loaded project holds an incomplete group");
    for (int32_t g = -1; g <= project.GroupCount(); ++g) {
        for (int32_t p = -1; p <= planes; ++p) {
            double a = 0, b = 0, c = 0;
            project.ConvertRunMeasurement(g, p, a, b, c);
            project.GetCorrectionWeight(g, p, a, b);
            WeightDistribution out;
            project.ComputeWeightDistribution(g, p, out);
            if (out.fixedAngles.size() > 0 && out.kind != 3)
                fuzz::Fail("fixed angles outside the fixed weight mode");
        }
    }
    for (int32_t p = -1; p <= planes; ++p) {
        double mass = 0, angle = 0;
        project.GetTrialWeight(p, mass, angle);
        project.IsTrialWeightKept(p);
    }
    return 0;
}
