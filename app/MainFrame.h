#pragma once

#include "platform/ui/Mdi.h"

#include <QString>

#include <cstdint>

// What the frame's creation is made of: the window styles and the window class.
struct FrameCreateParams {
    uint32_t style = 0;
    uint32_t exStyle = 0;
    QString className;
};

constexpr uint32_t WS_OVERLAPPEDWINDOW = 0x00CF0000;
constexpr uint32_t FWS_ADDTOTITLE = 0x00008000;
constexpr uint32_t WS_EX_CLIENTEDGE = 0x00000200;

// The main frame of the program: the main window, on which a second instance's file
// argument arrives. What it shows and routes comes with the main frame's own parts.
class CMainFrame : public platform::ui::MdiFrame {
public:
    // The class the second instance looks for.
    static inline const QString kWindowClassName = QStringLiteral("Orvex_2014");
    // The framework-profile entry of the frame's placement.
    static inline const QString kPlacementSection = QStringLiteral("Workspace");
    static inline const QString kPlacementEntry = QStringLiteral("MainFramePlacement");

    explicit CMainFrame(const QString& fileArgument = {});

    const QString& GetFileArgument() const { return m_fileArgument; }
    const QString& GetWindowClassName() const { return m_className; }

    // Builds the frame with the style; false when that fails. The frame is not shown yet;
    // its saved placement is put back.
    bool LoadFrame(uint32_t style);

    // Drops the sunken client edge and makes "Orvex_2014" the frame's class; the class
    // carries the program icon.
    virtual bool PreCreateWindow(FrameCreateParams& cs);

protected:
    // The hand-over of a second instance; nothing by default.
    bool OnCopyData(uintptr_t dwData, const QByteArray& bytes) override;
    void OnDestroy() override;

private:
    void SavePlacement();

    QString m_fileArgument;
    QString m_className;
    bool m_placementSaved = false;
};
