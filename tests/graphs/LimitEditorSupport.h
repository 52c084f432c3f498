#pragma once

// What the limit editor tests share: a real file with three alarm states, a host window that
// records the change notices its children send, the one-value dialog answered with a text,
// and pixel helpers.
#include "GraphDataFixture.h"
#include "app/ModalDriver.h"
#include "controls/ControlsTestSupport.h"
#include "controls/GuiDrawSet.h"
#include "graphs/dialogs/LimitTools.h"
#include "model/cells/LimitPacks.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <vector>

namespace limittest {

using platform::ui::RECT;

// A top-level window that keeps the notices of changed limits.
class HostWnd : public platform::ui::Wnd<QWidget> {
public:
    HostWnd() {
        resize(480, 160);
        Create(nullptr, {}, platform::ui::WS_VISIBLE, 0);
    }
    intptr_t DefWindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        if (message == WM_LIMTOOL_CHANGED)
            notices.push_back(message);
        return Wnd<QWidget>::DefWindowProc(message, wParam, lParam);
    }
    std::vector<uint32_t> notices;
};

class LimitEditorTest : public graphtest::GraphDbTest {
protected:
    void SetUp() override {
        GraphDbTest::SetUp();
        // The new file's own alarm states, in rank order.
        levels = m_Db->GetSeverityLevels();
        ASSERT_EQ(levels.size(), 4u);
        ok = levels[0].Id;
        warning = levels[1].Id;
        alert = levels[2].Id;
        danger = levels[3].Id;
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }

    // A pack with the values and zone states.
    static std::unique_ptr<LimitsPack> Pack(const std::vector<double>& values,
                                            const std::vector<int>& states) {
        auto pack = std::make_unique<LimitsPack>();
        for (double v : values)
            pack->limits.Add(new SDS_DOUBLE(v));
        for (int s : states)
            pack->alarmId.Add(new SDS_INT(s));
        return pack;
    }

    static std::vector<QString> Texts(const CLimitsTool2& editor) {
        std::vector<QString> texts;
        for (CPositionEdit* m : editor.GetMarkers())
            texts.push_back(m->GetText());
        return texts;
    }
    static std::vector<int> States(const CLimitsTool2& editor) {
        std::vector<int> ids;
        for (CColorCombo_v2* box : editor.GetStateBoxes()) {
            int id = -1;
            box->GetSelectedId(id);
            ids.push_back(id);
        }
        return ids;
    }

    std::vector<SeverityRec> levels;
    int ok = 0;
    int warning = 0;
    int alert = 0;
    int danger = 0;
    HostWnd host;
};

// Types the text into the one-value dialog once it shows and confirms it.
inline void AnswerValueDialog(const QString& text, QWidget* after = nullptr) {
    modaltest::WhenModal(
        [text](QWidget* modal) {
            auto* edit = modaltest::Item<QLineEdit>(modal, 1384);
            if (!edit)
                return;
            edit->setText(text);
            modaltest::PressOk(modal);
        },
        after);
}

// Chooses the command of the text in the next popup menu, keeping the menu's texts.
inline void ChooseFromNextMenu(const QString& text, QStringList* seen = nullptr) {
    controlstest::WhenPopupMenu([text, seen](QMenu* menu) {
        for (QAction* action : menu->actions()) {
            if (seen)
                *seen << action->text();
            if (action->text() == text)
                menu->setActiveAction(action);
        }
        QTest::keyClick(menu, Qt::Key_Return);
    });
}

// The picture saved beside the other tests' pictures, in a format that probes compare exactly.
inline QImage Grab(QWidget* widget) {
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

inline QImage SaveEditorPicture(QWidget* widget, const QString& name) {
    return controlstest::SaveArtefact(widget, name).convertToFormat(QImage::Format_RGB32);
}

inline bool SameRgb(QColor a, QColor b) {
    return a.rgb() == b.rgb();
}

// Within a smoothed edge's reach of the colour.
inline bool NearRgb(QColor a, QColor b, int tolerance = 0x40) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Whether some pixel of the rectangle lies near the colour.
inline bool AnyPixelNear(const QImage& image, const QRect& rect, QColor color) {
    const QRect area = rect.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (NearRgb(image.pixelColor(x, y), color))
                return true;
    return false;
}

} // namespace limittest
