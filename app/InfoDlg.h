#pragma once

#include "platform/ui/Dialog.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>

// The program's About window: a picture over the whole window with the version and build
// date written into its lower right part. With a close-after time above 0 it is a splash
// screen without title bar that closes itself; in either mode a left click closes it.
class CInfoDlg : public platform::ui::Dialog {
public:
    explicit CInfoDlg(int closeAfterMs, QWidget* parent = nullptr);
    ~CInfoDlg() override;

    // Reads the four version numbers of a program file (GetFileVersionNumbers by default).
    using VersionReader = bool (*)(const QString& path, uint16_t& major, uint16_t& minor, uint16_t& build,
                                   uint16_t& revision);
    // Replaces the reader (null restores the default); gives the one before.
    static VersionReader SetVersionReader(VersionReader reader);

    // The resource names (type "PNG") of the standard and marine backgrounds and the logo.
    struct PictureNames {
        QString standard;
        QString marine;
        QString logo;
    };
    static PictureNames DefaultPictureNames();
    // Replaces the names (for a picture that cannot be loaded); gives the ones before.
    static PictureNames SetPictureNames(const PictureNames& names);

    // The compiler's build date and time ("Mmm dd yyyy", "hh:mm:ss") as a date text; empty
    // when they do not convert.
    static QString FormatBuildDate(const char* date, const char* time);

    const QString& GetInfoText() const { return m_strInfo; }
    const QString& GetBuildDateText() const { return m_strBuildDate; }
    bool HasBackground() const { return m_pBackground != nullptr; }
    bool HasLogo() const { return m_pLogo != nullptr; }
    bool IsSplash() const { return m_nCloseAfter > 0; }
    // The text area in client pixels.
    QRect GetTextRect() const;

protected:
    bool OnInitDialog() override;
    void OnTimer(uintptr_t id) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void Close();

    std::unique_ptr<QImage> m_pBackground;
    std::unique_ptr<QImage> m_pLogo;
    int m_nCloseAfter = 0;
    QString m_strBuildDate;
    const int m_nLargestSide = 864;
    const double m_dTextLeft = 0.395;
    const double m_dTextHeight = 0.269;
    QString m_strInfo;
};

// Runs the About window modally: the start-up passes 4000 (splash), the commands -1.
void ShowInfoDialog(int closeAfterMs);
inline void ShowInfoWindow(int closeAfterMs) {
    ShowInfoDialog(closeAfterMs);
}
