#include "graphs/data/SpecAmplitude.h"
#include "graphs/data/BufferSpec.h"
#include "graphs/data/SpecRecords.h"
