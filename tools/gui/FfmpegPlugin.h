#pragma once

#include <QString>

class QWidget;

// The ffmpeg program that converts the results, and the demonstration video. Nothing is
// downloaded: the system's ffmpeg, or the one that "FFmpegPath" of section "Other_v2" names.

// The named program when it is an executable file, else ffmpeg on PATH, else empty.
QString GetFfmpegExePath();
// The folder of that program; empty without one.
QString GetFfmpegFolder();
// True with a program; else the message over the owner and false.
bool EnsureFfmpegPlugin(QWidget* owner);

// The copy the installation ships, and the working copy in the export folder.
QString GetShippedDemoPath();
QString GetDemoPath();
// Copies the shipped demonstration into the export folder when only the shipped one exists.
bool CopyDemoIfMissing();

extern const char* const kTremoryDemoName;
