#pragma once

#include <QString>

#include <cstdint>

// The information window through which long operations report a text and a percentage
// to whatever shows their progress. Every operation may be called from a worker thread;
// the interface's own versions do nothing and return 0, so an implementation overrides
// only what it shows.
class I_InfoWnd {
public:
    virtual ~I_InfoWnd() = default;

    // The text to show.
    virtual int SetInfoText(const QString& text) {
        (void)text;
        return 0;
    }
    // The share done, 0 to 100.
    virtual int SetInfoValue(double percent) {
        (void)percent;
        return 0;
    }
    virtual int SetInfoTextAndValue(const QString& text, double percent) {
        (void)text;
        (void)percent;
        return 0;
    }
    // The caption.
    virtual int SetTitle(const QString& title) {
        (void)title;
        return 0;
    }
    // A message box owned by the implementing window, with the message-box style flags of
    // the design; gives the button pressed.
    virtual int ShowMessageBox(const QString& text, const QString& caption, uint32_t style) {
        (void)text;
        (void)caption;
        (void)style;
        return 0;
    }
};
