#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// The text form of a time window: a pair (type, size) that says which readings a graph
// loads or shows. Types: 0 all (size -1), 1 days, 2 weeks, 3 months, 4 years, 5 a count of
// readings, 6 hours. The graph windows' display window and the static trend's default time
// scale share it.
struct TimeWindow {
    int32_t type = 0;
    int32_t size = -1;
    bool operator==(const TimeWindow&) const = default;
};

// The ten choices of the row in their order: "Day", "2 days", ..., "Year", "All".
std::vector<QString> TimeWindowChoices();

// The row text of a stored pair; none for a pair the row cannot show.
std::optional<QString> TimeWindowText(TimeWindow window);

// What a typed or chosen text means (limits applied); a choice text is taken whole and
// case-sensitive, anything unreadable means all readings.
TimeWindow ParseTimeWindowText(const QString& text);

// The text the row shows for a typed text: a choice text unchanged, otherwise the text of
// what it means ("36h", "4,000d", "250", "All").
QString NormalizeTimeWindowText(const QString& text);
