#pragma once

// The information table, the collection state and the blob files are kept by every back-end
// in its own SQL; this is the one list of their declarations, put in each back-end's class.
#define DB_BACKEND_INFO_TABLE_OVERRIDES                                                                      \
    bool ReadCollectionState(int& viewOnly, int& statIntervalS, int& dynIntervalS) override;                 \
    int WriteCollectionState(int viewOnly, int statIntervalS, int dynIntervalS) override;                    \
    VersionRead ReadStoredVersion(int& version, int& programVersion, int& routeFormat) override;             \
    int WriteVersion(int version, int programVersion) override;                                              \
    bool ReadOnlineLock(QString& text) override;                                                             \
    int WriteOnlineLock(const QString& text) override;                                                       \
    bool ReadInfoXml(QString& xml) override;                                                                 \
    int WriteInfoXml(const QString& xml) override;                                                           \
    bool ReadBlobToFile(const QString& table, const QString& column, const QString& where,                   \
                        const QString& path) override;                                                       \
    bool WriteBlobFromFile(const QString& table, const QString& column, const QString& where,                \
                           const QString& path, I_InfoWnd* progress, double from, double to) override;
