#include "importexport/DifConfig.h"

#include <gtest/gtest.h>
