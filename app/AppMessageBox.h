#pragma once

#include <QString>

#include <cstdint>

// A message box without owner, application-modal, in the Windows type bits the windows are
// described with (MB_OK or MB_OKCANCEL, one MB_ICON... value); gives IDOK or IDCANCEL.
// An empty caption shows the application's name.
constexpr uint32_t kMbOk = 0x0;
constexpr uint32_t kMbOkCancel = 0x1;
constexpr uint32_t kMbIconError = 0x10;
constexpr uint32_t kMbIconInformation = 0x40;
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;

int AppMessageBox(const QString& text, const QString& caption, uint32_t type);
