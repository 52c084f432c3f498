#pragma once

#include <QRect>
#include <QSize>

#include <vector>

namespace platform::ui {

class MdiFrame;

// How MDITile arranges: side by side, or one above another.
constexpr int MDITILE_VERTICAL = 0;
constexpr int MDITILE_HORIZONTAL = 1;

// The tiles for n windows in the viewport, in order: up to three windows side by side
// (vertical) or one above another (horizontal); more form ceil(sqrt(n)) columns (vertical) or
// rows (horizontal), filled from the first, the last ones taking one window more where n
// does not divide. The tiles cover the viewport exactly.
std::vector<QRect> MdiTileRects(const QSize& viewport, int count, int how);
// The cascade for n windows: each offset by the step from the previous one, all of one size,
// starting again at the top left when the next would leave the viewport.
std::vector<QRect> MdiCascadeRects(const QSize& viewport, int count, int step);
// The rectangle of a new child given none, with index children before it: as many steps from
// the top left as the index says, starting again after as many steps as a third of the
// viewport's height holds; the size is the viewport's less that many steps.
QRect MdiDefaultChildRect(const QSize& viewport, int index, int step);

// Tiles the visible, non-minimised children of the frame in its MDI viewport, in z-order
// from the top; a maximised child is restored first.
void MDITile(MdiFrame& frame, int how);
// Cascades the same children by the title-bar height, the top child last (and on top).
void MDICascade(MdiFrame& frame);

} // namespace platform::ui
