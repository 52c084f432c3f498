#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

// The download states of the update and of any file download.
enum DownloadState : int {
    DWLD_UNDEF = 0,
    DWLD_IN_PROGRESS = 1,
    DWLD_OK = 2,
    DWLD_ABORT = 3,
    DWLD_FAILED = 4,
    DWLD_SOURCE_NOT_FOUND = 5,
    DWLD_UNKNOWN_ERROR = 6,
};

// "DWLD_UNDEF" ... "DWLD_UNKNOWN_ERROR"; "DWLD_UNKNOWN_ERROR" for any other value.
QString DownloadStateName(int state);

struct DownloadRequest {
    QString url;
    QString target;
    // Only https links; otherwise http too.
    bool httpsOnly = false;
    // Stops the transfer at its next callback when set.
    const std::atomic<bool>* abort = nullptr;
    // Bytes so far and expected (0 when unknown), from the transfer's thread.
    std::function<void(int64_t done, int64_t total)> progress;
};

// Downloads into the target file (made anew, mode 0600; the system's proxy variables and,
// when SSL_CERT_FILE is set, its certificates honoured) and gives the state it ended in.
// A transfer that does not end in DWLD_OK leaves what arrived for the caller to delete.
int DownloadToFile(const DownloadRequest& request);
