#pragma once

#include "core/I_InfoWnd.h"

#include <QString>

#include <cstdint>
#include <memory>

// Everything the window-free instrument code must show a user or ask of one goes through one
// interface that the windows install. Without one, boxes answer their cancel or No button,
// choices are cancelled and no information window is made.
namespace instrui {

// Message box style bits and answers, as the message box function numbers them.
inline constexpr uint32_t kOk = 0x0;
inline constexpr uint32_t kOkCancel = 0x1;
inline constexpr uint32_t kAbortRetryIgnore = 0x2;
inline constexpr uint32_t kYesNoCancel = 0x3;
inline constexpr uint32_t kYesNo = 0x4;
inline constexpr uint32_t kRetryCancel = 0x5;
inline constexpr uint32_t kButtonsMask = 0xF;
inline constexpr uint32_t kIconError = 0x10;
inline constexpr uint32_t kIconQuestion = 0x20;
inline constexpr uint32_t kIconWarning = 0x30;
inline constexpr uint32_t kIconInformation = 0x40;

inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdAbort = 3;
inline constexpr int kIdRetry = 4;
inline constexpr int kIdIgnore = 5;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

// The answer of a box that nobody answers: its cancel or No button.
int UnansweredBoxResult(uint32_t style);

} // namespace instrui

class IInstrumentUi {
public:
    virtual ~IInstrumentUi() = default;
    virtual int MessageBox(const QString& text, const QString& caption, uint32_t style) = 0;
    // filter in the windows' form ("Memory files (*.mem)|*.mem||"); false when cancelled.
    virtual bool ChooseOpenFile(const QString& filter, const QString& defaultExtension, const QString& title,
                                QString& path) = 0;
    // Asks before overwriting an existing file.
    virtual bool ChooseSaveFile(const QString& filter, const QString& defaultExtension, const QString& title,
                                QString& path) = 0;
    virtual bool ChooseFolder(const QString& title, QString& path) = 0;
    // A new information window that shows the title and text; null when none can be made.
    virtual std::unique_ptr<I_InfoWnd> NewInfoWindow(const QString& title, const QString& text) = 0;
};

// The caller keeps ownership; null removes the installed one. Gives the one it replaces.
IInstrumentUi* SetInstrumentUi(IInstrumentUi* ui);
IInstrumentUi* GetInstrumentUi();

int InstrumentMessageBox(const QString& text, const QString& caption, uint32_t style);
bool InstrumentChooseOpenFile(const QString& filter, const QString& defaultExtension, const QString& title,
                              QString& path);
bool InstrumentChooseSaveFile(const QString& filter, const QString& defaultExtension, const QString& title,
                              QString& path);
bool InstrumentChooseFolder(const QString& title, QString& path);
std::unique_ptr<I_InfoWnd> InstrumentNewInfoWindow(const QString& title, const QString& text);
