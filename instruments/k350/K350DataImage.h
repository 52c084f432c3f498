#pragma once

#include <cstddef>
#include <cstdint>

class CK350Analyser;
class CK350Route;

// Reads the collector's measured-data image into the values of the route's measurements (route
// points named by their database id) and of the analyser's off-route points; false only
// without an image. The route may be null (a memory dump has none).
bool ReadDataImage(CK350Route* route, CK350Analyser& analyser, const uint8_t* image, size_t size);
