#pragma once

#include "platform/WinTime.h"
#include "platform/ui/Dialog.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

class CDataCell;
class I_DB_TreeItem;

// A number of days: "n" or "a/b"; any other form gives 0.
double ParseDayCount(const QString& text);

// Asks for a first date, a day frequency and a day deviation, from which GenerateTimes
// makes a series of times.
class GenDateTimeDlg : public platform::ui::Dialog {
public:
    static constexpr int IDD = 640;
    explicit GenDateTimeDlg(QWidget* parent = nullptr);
    ~GenDateTimeDlg() override;

    // Empties the series and generates count times; a negative or unusable deviation, or
    // an unusable frequency, generates none.
    void GenerateTimes(int count);
    const std::vector<SYSTEMTIME>& GetTimes() const { return m_Times; }
    // The random series starts from this seed instead of the current time.
    void SetSeed(uint32_t seed) { m_Seed = seed; }

    SYSTEMTIME m_FirstDate{};
    double m_DayFrequency = 14;
    double m_DayDeviation = 4;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    int NextRandom();

    std::vector<SYSTEMTIME> m_Times;
    SYSTEMTIME m_OpenedAt{};
    std::optional<uint32_t> m_Seed;
    std::mt19937 m_Random;
};

// Fills the time gaps of the cells' stored data with generated records, after asking the
// static and dynamic intervals and the tolerance.
void GenerateGapData(QWidget* owner, const std::vector<CDataCell*>& cells);
// Copies the references of the one selected machine's cells into the matching cells of the
// first other machine in tree order; a tree of one machine is warned about, and the cells whose
// reference did not store, whose source's reference could not be read or whose unit the source's
// does not convert into are told.
void CopyMachineData(QWidget* owner, const std::vector<I_DB_TreeItem*>& selected);
// Every target cell at the same place below its machine as a source cell gets that cell's
// reference; counter grows by the copies made. False for a missing or non-machine item, and for
// a reference that did not store or whose source could not be read; such a cell goes to
// notStored, or to sourceNotRead, when given; one whose unit the source's does not convert into
// to keptReference.
bool CopyMatchingCellData(I_DB_TreeItem* source, I_DB_TreeItem* target, int& counter,
                          std::vector<CDataCell*>* notStored = nullptr,
                          std::vector<CDataCell*>* keptReference = nullptr,
                          std::vector<CDataCell*>* sourceNotRead = nullptr);
