#pragma once

#include <QCursor>

// The program's cursor resources by id. Ids without a picture of their own give the arrow.
constexpr int IDC_SPLIT_V = 405; // over a vertical bar
constexpr int IDC_SPLIT_H = 407; // over a horizontal bar
constexpr int IDC_DRAG_COPY = 436;
constexpr int IDC_DRAG_MOVE = 437;
constexpr int IDC_DRAG_INSERT = 438; // an arrow with an insertion bar
constexpr int IDC_DRAG_NONE = 439;
constexpr int IDC_DRAG_LINK = 450;
constexpr int IDC_ARROW_LEFT = 451;  // the collapse button while the left pane is open
constexpr int IDC_ARROW_RIGHT = 452; // the collapse button while it is collapsed
constexpr int IDC_NO_DROP = 0;

QCursor ProgramCursor(int id);

// Whether the two cursors show the same: the same shape, and for drawn ones the same picture.
bool SameCursor(const QCursor& a, const QCursor& b);
