#pragma once

// The bands and labels of a data cell: its own band list handed out and replaced as copies,
// the bands in force with their enabled limit packs, and copies of its graph labels. The
// operations are members of CDataCell (model/cells/DataCell.h).
#include "model/cells/DataCell.h"
