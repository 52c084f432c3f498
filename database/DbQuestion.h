#pragma once

#include <QString>

#include <functional>

class HostWindow;

// The questions the database layer asks the user. The window-free layer cannot show a box
// itself: the main program registers the hook that does.
enum DbQuestionButtons : int { DB_QUESTION_YES_NO = 4 };
enum DbQuestionAnswer : int { DB_ANSWER_YES = 6, DB_ANSWER_NO = 7 };

using DbQuestionHook =
    std::function<int(HostWindow* parent, const QString& text, const QString& caption, int buttons)>;

// An empty hook removes the registered one.
void SetDbQuestionHook(DbQuestionHook hook);
// The hook's answer; No while none is registered.
int AskDbQuestion(HostWindow* parent, const QString& text, const QString& caption, int buttons);
