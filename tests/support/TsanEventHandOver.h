#pragma once

// The receiving side of support/TsanQtHandOvers.cpp: under ThreadSanitizer the test programs'
// application object tells the sanitizer, for each event it delivers, that what was posted to
// its thread before has arrived, and once delivered, that the event's work is done (a blocking
// queued call returns on that). Elsewhere it is the plain application class.
#if defined(__SANITIZE_THREAD__)

class QEvent;
class QObject;

namespace testsupport {

void TakeEventHandOver();
void GiveEventHandOverBack();

template <typename Application>
class EventHandOverApplication : public Application {
public:
    using Application::Application;
    bool notify(QObject* receiver, QEvent* event) override {
        TakeEventHandOver();
        const bool handled = Application::notify(receiver, event);
        GiveEventHandOverBack();
        return handled;
    }
};

} // namespace testsupport

#define ORVEX_TEST_APPLICATION(Application) testsupport::EventHandOverApplication<Application>
#else
#define ORVEX_TEST_APPLICATION(Application) Application
#endif
