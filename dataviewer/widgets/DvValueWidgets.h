#pragma once

#include "dataviewer/widgets/DVIGraph.h"
#include "dataviewer/widgets/DvDataState.h"

#include "core/k220/PhysicalUnit.h"
#include "platform/ColorRef.h"

#include <QString>

#include <cfloat>
#include <vector>

class CDataCell;

// One shown cell of a value widget or value table and its newest value.
struct DVValueItem {
    CDataCell* cell = nullptr;
    QString name;
    double value = DBL_MAX;
    double time = DBL_MAX;
    k220::PhysicalUnit unit{};
    int detection = 0;
    DVDataState state = DV_STATE_UNDEFINED;
    int color = -1;
    double limitValue = DBL_MAX;
    int severity = 0;
};

// The most severe zone among the items, the later one among equals: what a widget reports up
// to its tab's marker.
DVAlarmState DvItemsAlarmState(const std::vector<DVValueItem>& items);

// Now in real-time mode; else the newest change of the items' cells, -DBL_MAX for none.
double DvItemsDataTime(const DVIGraph& graph, const std::vector<DVValueItem>& items);

// The base of the widgets that show the newest value of static cells, from the database or
// live from the cells' units, with each value's data state and alarm zone.
class DVGraphValue : public DVIGraph {
public:
    using DVIGraph::DVIGraph;

    int GetKindCode() const override { return 4; }
    // The list form: every static cell of "cell_id" (an array of integers or one integer).
    bool ReadJson(const Json::Value& element) override;
    int UpdateData(bool force) override;
    // Now in real-time mode; else the newest change of the cells' data, -DBL_MAX for none.
    double GetDataTime() override;

    virtual int ReloadFromDatabase();
    virtual int ReloadRealTime();
    // The value list: the heading, then a line per item, centred in the area.
    int DrawContent(platform::ui::Dc* dc, const platform::ui::RECT* area) override;
    // The lines the value list draws.
    QString GetShownText() const;

    const std::vector<DVValueItem>& GetItems() const { return m_Items; }
    const QString& GetText() const { return m_Text; }
    DVDataState GetDataState() const { return m_DataState; }
    const QString& GetUnitMessage() const { return m_UnitMessage; }
    int GetAlarmMode() const { return m_AlarmMode; }

protected:
    // The single form: always one item, "SOURCE ERROR" when the id names no static cell.
    bool ReadSingleForm(const Json::Value& element);
    // The item of a cell the getter gave: null or no static cell gives none.
    static bool MakeItem(const DVIGraph& graph, CDataCell* cell, DVValueItem& item);
    // The zone of the item's value, when the cell's limits load; the item keeps its zone
    // otherwise.
    static void EvaluateZone(DVValueItem& item);

    std::vector<DVValueItem> m_Items;
    QString m_Text;
    DVDataState m_DataState = DV_STATE_UNDEFINED;
    QString m_UnitMessage;
    int m_AlarmMode = 0;
};

// One value: the single form, always one item, "SOURCE ERROR" when the id names no static cell.
class DVGraphOneValue : public DVGraphValue {
public:
    using DVGraphValue::DVGraphValue;
    bool ReadJson(const Json::Value& element) override;
    // The value with its unit, behind a lamp in its zone's colour when the alarm styles ask.
    int DrawContent(platform::ui::Dc* dc, const platform::ui::RECT* area) override;
    // The margins, the title bar and the value's line whole.
    int GetMinimumHeight() override;
    // The margins and the wider of the title and the value's line with its lamp.
    int GetMinimumWidth() override;
    // The data, and the layout made again when the value's line no longer fits.
    int UpdateData(bool force) override;
    // The colour of the first item's zone while the value is shown, else -1.
    int GetZoneColor() const;

protected:
    // The area shrunk by the line width.
    platform::ui::RECT InnerArea(const platform::ui::RECT& area) const;
    // A lamp one line high, then the text, placed as one block by the alignments.
    void DrawLampAndText(platform::ui::Dc* dc, const platform::ui::RECT& area, const QString& text, int zone);
    // The value's line as drawn, and whether a lamp goes before it.
    QString ValueLine(bool& lamp) const;
    // The least width for the title and a line of the text, with a lamp before it or not.
    int MinimumWidthFor(const QString& text, bool lamp);

private:
    // What the style gives does not change after ReadJson: a size is measured once for it, and
    // a width once for each new line, however often a tick's room and placement ask for it.
    QString m_MeasuredLine;
    bool m_MeasuredLamp = false;
    int m_MeasuredWidth = -1;
    int m_MeasuredHeight = -1;
};

// The alarm lamp: its zones are evaluated on every reload from the database.
class DVGraphAlarm : public DVGraphOneValue {
public:
    DVGraphAlarm(DVObject* parent, const DvPlacement& placement) : DVGraphOneValue(parent, placement) {
        m_AlarmMode = 2;
    }
    // The lamp alone, the largest square of the area.
    int DrawContent(platform::ui::Dc* dc, const platform::ui::RECT* area) override;
    // A lamp one line across.
    int GetMinimumWidth() override;
};

// The lamp followed by the element's text.
class DVGraphAlarmText : public DVGraphOneValue {
public:
    using DVGraphOneValue::DVGraphOneValue;
    int DrawContent(platform::ui::Dc* dc, const platform::ui::RECT* area) override;
    int GetMinimumWidth() override;
};
