#pragma once

#include "graphs/tabs/TabFrameWnd.h"

#include <cstdint>

// A box that shows one point in time, fitted to the box on one line.
class CTabTime : public CTabFrameWnd {
public:
    static constexpr int kCmdActualTime = 2;

    // The box shows the current local time until one is set.
    CTabTime(const platform::ui::RECT& rect, CTab* page);

    void SetCurrentTime();
    void SetTime(uint64_t fileTime);
    uint64_t GetTime() const { return time; }
    // The text the box draws.
    QString GetDisplayText() const;

    void Draw(platform::ui::Dc* dc, const platform::ui::RECT& rect) override;
    int Edit() override;
    void BuildContextMenu(CSubMenu& menu) override;
    int OnBoxCommand(int id) override;

    // The stored text of a time: year, month, day, hour, minute, second and millisecond; and
    // back, false when it does not give a valid date.
    static QString FormatStoredTime(uint64_t fileTime);
    static bool ParseStoredTime(const QString& text, uint64_t& fileTime);

protected:
    int32_t GetProtocolType() const override { return 1; }
    QString GetProtocolText() override { return FormatStoredTime(time); }

    uint64_t time = 0;
};
