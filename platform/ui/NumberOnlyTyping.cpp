#include "platform/ui/NumberOnlyTyping.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace platform::ui {

namespace {

// Drops key presses that would type a character other than a digit; editing keys (whose text
// is a control character or empty) and shortcuts such as Ctrl+V pass.
class DigitKeysOnly : public QObject {
public:
    explicit DigitKeysOnly(QObject* parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
                return QObject::eventFilter(watched, event);
            for (const QChar c : key->text())
                if (c.isPrint() && !(c >= u'0' && c <= u'9'))
                    return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void SetNumberOnlyTyping(QLineEdit* edit) {
    static const char* const kMarker = "orvexNumberOnly";
    if (!edit || edit->property(kMarker).toBool())
        return;
    edit->setProperty(kMarker, true);
    edit->installEventFilter(new DigitKeysOnly(edit));
}

} // namespace platform::ui
