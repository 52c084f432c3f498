#pragma once

// The instrument UI hook as the tests drive it: boxes and choices answered in order, every
// text and caption recorded, information windows that record what they are shown.
#include "instruments/framework/InstrumentUi.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace k350test {

class ScriptedInstrumentUi : public IInstrumentUi {
public:
    ScriptedInstrumentUi();
    ~ScriptedInstrumentUi() override;

    int MessageBox(const QString& text, const QString& caption, uint32_t style) override;
    bool ChooseOpenFile(const QString& filter, const QString& defaultExtension, const QString& title,
                        QString& path) override;
    bool ChooseSaveFile(const QString& filter, const QString& defaultExtension, const QString& title,
                        QString& path) override;
    bool ChooseFolder(const QString& title, QString& path) override;
    std::unique_ptr<I_InfoWnd> NewInfoWindow(const QString& title, const QString& text) override;

    // Answers, used in order; a box without one answers as nobody did, a choice without one
    // is cancelled.
    std::deque<int> boxAnswers;
    std::deque<QString> chosenPaths;

    struct Box {
        QString text;
        QString caption;
        uint32_t style;
    };
    std::vector<Box> Boxes() const;
    QStringList ChoiceTitles() const;
    // What every information window was shown, in order, and how many were made.
    QStringList InfoTexts() const;
    int InfoWindowsMade() const;
    // Called by the windows.
    void RecordInfo(const QString& text);

private:
    mutable std::mutex m_mutex;
    std::vector<Box> m_boxes;
    QStringList m_titles;
    QStringList m_infoTexts;
    int m_windows = 0;
    IInstrumentUi* m_previous = nullptr;
};

// The fixed pauses, recorded and skipped while the object lives.
class RecordedPauses {
public:
    RecordedPauses();
    ~RecordedPauses();
    static std::vector<uint32_t> Taken();
    static void Clear();
};

} // namespace k350test
