#pragma once

#include <QString>

class QWidget;

// Tells the user once, for the window that keeps it, that the audio output refused a sound;
// the log has every refusal.
class SoundRefusalNotice {
public:
    // A warning box over the owner the first time with a reason; nothing for an empty one.
    void Tell(QWidget* owner, const QString& reason);

private:
    bool m_told = false;
};
