#include "importexport/DifConfig.h"
