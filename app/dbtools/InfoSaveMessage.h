#pragma once

class I_Db;
class QWidget;

// Tells the user that a save of the database's settings failed (why, in plain words, from the
// database's last save); nothing when saved. Gives saved.
bool TellInfoSave(QWidget* parent, I_Db* db, bool saved);
