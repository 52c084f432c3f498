#pragma once

// The unit dialogs of the database window (the handlers are members of CDBChild, in
// app/dbwindow/DbOnlineUnits.cpp).
class I_Db;
class QWidget;

// The T516 (type 1) or T600 (type 4) units dialog run modally; its result, and whether it
// changed the units of its type, which is what offers the restart of a running collection.
int RunT516FamilyDialog(I_Db* db, int unitType, QWidget* owner, bool& changed);
