#include "importexport/gui/DifImportDlg.h"

#include <gtest/gtest.h>
