/*
 * Passes message boxes, file and folder choices and information windows on to one installed
 * interface, kept as a process-wide atomic pointer. Each wrapper loads that pointer once and works
 * with the copy, so a change of interface between its test and its call cannot leave it with null.
 * With nothing installed the wrappers give false, null, or a box answer worked out from the style.
 */
#include "instruments/framework/InstrumentUi.h"

#include "core/I_InfoWnd.h"

#include <atomic>

namespace {
std::atomic<IInstrumentUi*> g_ui{nullptr};
} // namespace

// The mask drops the icon bits first: kYesNo with kIconWarning is 0x34, which leaves 0x4 and
// answers kIdNo. kOkCancel, kYesNoCancel and kRetryCancel reach the default, Cancel.
int instrui::UnansweredBoxResult(uint32_t style) {
    switch (style & kButtonsMask) {
    case kOk:
        return kIdOk;
    case kAbortRetryIgnore:
        return kIdAbort;
    case kYesNo:
        return kIdNo;
    default:
        return kIdCancel;
    }
}

IInstrumentUi* SetInstrumentUi(IInstrumentUi* ui) {
    return g_ui.exchange(ui);
}

IInstrumentUi* GetInstrumentUi() {
    return g_ui.load();
}

int InstrumentMessageBox(const QString& text, const QString& caption, uint32_t style) {
    IInstrumentUi* ui = GetInstrumentUi();
    return ui ? ui->MessageBox(text, caption, style) : instrui::UnansweredBoxResult(style);
}

bool InstrumentChooseOpenFile(const QString& filter, const QString& defaultExtension, const QString& title,
                              QString& path) {
    IInstrumentUi* ui = GetInstrumentUi();
    return ui && ui->ChooseOpenFile(filter, defaultExtension, title, path);
}

bool InstrumentChooseSaveFile(const QString& filter, const QString& defaultExtension, const QString& title,
                              QString& path) {
    IInstrumentUi* ui = GetInstrumentUi();
    return ui && ui->ChooseSaveFile(filter, defaultExtension, title, path);
}

bool InstrumentChooseFolder(const QString& title, QString& path) {
    IInstrumentUi* ui = GetInstrumentUi();
    return ui && ui->ChooseFolder(title, path);
}

std::unique_ptr<I_InfoWnd> InstrumentNewInfoWindow(const QString& title, const QString& text) {
    IInstrumentUi* ui = GetInstrumentUi();
    return ui ? ui->NewInfoWindow(title, text) : nullptr;
}
