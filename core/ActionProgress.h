#pragma once

#include <QString>
#include <QStringList>

// What a long action that runs on a worker thread reports through: its position, whether the
// user asked to cancel, and messages for the caller to show when the action has ended. The
// interface's own versions do nothing and answer 0, so an implementation overrides only what
// it shows. A total of 100 is what every caller uses, so positions are percentages.
class IActionProgressObj {
public:
    virtual ~IActionProgressObj() = default;

    virtual void SetPosition(float position) { (void)position; }
    // Relative to the current percentage.
    virtual void StepPosition(float step) { (void)step; }
    // The position that means 100 %.
    virtual float GetTotal() { return 0.0f; }
    virtual bool IsCancelled() { return false; }
    virtual bool HasMessages() { return false; }
    virtual void AddMessage(const QString& text) { (void)text; }
    // Appends every message, in the order added.
    virtual void GetMessages(QStringList& messages) { (void)messages; }

    void SetText(const QString& text) { AddMessage(text); }
};

// A long action as an object: what a progress dialog runs on its worker thread, reporting
// through the progress interface it is handed.
class IActionFunction {
public:
    virtual ~IActionFunction() = default;
    virtual void Run(IActionProgressObj* progress) = 0;
};
