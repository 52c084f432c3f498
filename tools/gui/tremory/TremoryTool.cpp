/*
 * Hands out one shared tool object, whose OpenWindow creates the dialog, attaches the close
 * handler and shows it.
 */
#include "tools/gui/tremory/TremoryTool.h"

#include "tools/gui/tremory/TremoryDlg.h"

namespace Tremory {

namespace {

class Tool final : public tremory::ITremoryTool {
public:
    int Version() const override { return tremory::kInterfaceVersion; }

    platform::ui::Dialog* OpenWindow(QWidget* owner, std::function<void()> onClose) override {
        auto* dialog = new TremoryDlg(owner);
        if (!dialog->Create(owner)) {
            delete dialog;
            return nullptr;
        }
        // Set only after Create has succeeded, so a failed opening returns null without calling
        // the handler.
        dialog->onClose = std::move(onClose);
        dialog->showNormal();
        return dialog;
    }
};

} // namespace

tremory::ITremoryTool& LinkedTremoryTool() {
    static Tool tool;
    return tool;
}

} // namespace Tremory
