#pragma once

#include "platform/ColorRef.h"

#include <QString>
#include <QStringList>

#include <vector>

// The rows of a trend widget's legend box: up to three text columns, a colour and a struck-out
// flag per row. The names give the rows; the second column shows only with as many texts as
// names, the third only when all three columns have the same count. A single colour serves
// every row.
class DVLegendData {
public:
    // Empties the flags, the names and the second column; the third column and the colours stay.
    void Clear();
    bool SetSingleName(const QString& name);
    // False and nothing changed unless the lists have the same count.
    bool SetColumns2(const QStringList& names, const QStringList& second);
    bool SetColumns3(const QStringList& names, const QStringList& second, const QStringList& third);
    bool SetColumns2AndFlags(const std::vector<bool>& struck, const QStringList& names,
                             const QStringList& second);
    bool SetSingleColor(COLORREF color);
    bool SetColors(std::vector<COLORREF> colors);

    int GetCount() const { return int(m_names.size()); }
    bool HasSecondColumn() const { return m_second.size() == m_names.size(); }
    bool HasThirdColumn() const { return HasSecondColumn() && m_third.size() == m_names.size(); }
    // 0 without colours; the first colour for a row beyond the list.
    COLORREF GetColor(int row) const;
    bool IsStruck(int row) const;
    // An empty text for a row outside the column.
    QString GetName(int row) const;
    QString GetSecond(int row) const;
    QString GetThird(int row) const;
    void CopyNames(QStringList& out) const;
    void CopySeconds(QStringList& out) const;
    void CopyThirds(QStringList& out) const;

private:
    std::vector<bool> m_struck;
    QStringList m_names;
    QStringList m_second;
    QStringList m_third;
    std::vector<COLORREF> m_colors;
};
