#pragma once
// The database window's DIF import command, window by window: the dialog, the run under the
// window's progress, the messages and the tree window's repaint.

class CMyTree;
class CProgress;
class I_Db;
class ITreeWindowSink;
class QWidget;

void RunDifImportCommand(CProgress& host, I_Db* db, ITreeWindowSink* sink, QWidget* parent);
