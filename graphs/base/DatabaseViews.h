#pragma once

#include <QString>

#include <functional>
#include <vector>

class CDataCell;
class I_Db;
class IGraphWnd;
class QWidget;

// After a graph changed what is stored for a cell (limits, bands, alarm states): the record
// list and the tree states of the database window that shows the window's tab page are
// refreshed and the tree is repainted. Nothing for a null window or one outside a tab page.
// The cell is the one that changed, null for several.
void RefreshDatabaseViews(IGraphWnd* window, CDataCell* cell);

// After cells were evaluated again (kept: the evaluation's commit took), their rows are stored
// once more as the database window's commands do: a cell whose new alarm state the file does not
// hold shows the state it holds again. The answer names those cells (and those whose stored
// state could not be read), and the lock held elsewhere when a wait for it ran out, for
// TellEvaluationNotStored once the views show the cells; empty when the file holds every new
// state.
QString StoreEvaluatedCells(const std::vector<CDataCell*>& cells, bool kept = true);
// `evaluate` (its answer: whether the evaluation's commit took), then the cells' rows stored as
// above, under one wait for a lock held elsewhere. The cells are read once `evaluate` is done.
QString StoreRowsAfterEvaluation(I_Db* db, const std::vector<CDataCell*>& cells,
                                 const std::function<bool()>& evaluate);
// The cells evaluated again under the progress window after a graph changed their limits or
// bands, then stored as above.
QString EvaluateCellsAndStoreRows(I_Db* db, const std::vector<CDataCell*>& cells);
// The warning box of such an answer; nothing for an empty text.
void TellEvaluationNotStored(QWidget* parent, const QString& text);
