#include "importexport/gui/DifImportDlg.h"
