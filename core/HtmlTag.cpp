#include "core/HtmlTag.h"

#include "core/TextFiles.h"

HtmlTag::HtmlTag(const QString& name) : m_name(name) {}

HtmlTag::HtmlTag(const QString& name, const QString& text) : m_name(name), m_text(text) {}

void HtmlTag::SetAttributes(const QString& attributes) {
    m_attributes = attributes;
}

void HtmlTag::AddChild(const HtmlTag& child) {
    m_children.push_back(child);
    m_text.clear();
}

QString HtmlTag::Render() const {
    QString html;
    if (m_name == QLatin1String("html"))
        html += QStringLiteral("<!DOCTYPE html>\n");
    html += u'<' + m_name;
    if (!m_attributes.isEmpty())
        html += u' ' + m_attributes;
    html += QStringLiteral(">\n");
    if (!m_children.empty()) {
        for (const HtmlTag& child : m_children)
            html += child.Render() + u'\n';
    } else {
        html += m_text + u'\n';
    }
    html += QStringLiteral("</") + m_name + u'>';
    return html;
}

bool HtmlTag::SaveToFile(const QString& path) const {
    return WriteUnicodeTextFile(path, Render(), false);
}

void HtmlTable::EnsureRow(int row) {
    while (static_cast<int>(m_rows.size()) < row + 1)
        m_rows.emplace_back();
}

void HtmlTable::EnsureCell(int row, int column) {
    EnsureRow(row);
    std::vector<QString>& cells = m_rows[row];
    if (static_cast<int>(cells.size()) <= column)
        cells.resize(column + 1);
}

void HtmlTable::Resize(int rowCount, int columnCount) {
    EnsureRow(rowCount - 1);
    for (int row = 0; row < rowCount; ++row)
        EnsureCell(row, columnCount - 1);
}

void HtmlTable::SetCell(int row, int column, const QString& text) {
    EnsureCell(row, column);
    m_rows[row][column] = text;
}

void HtmlTable::SetHeaderCell(int column, const QString& text) {
    m_header = true;
    SetCell(0, column, text);
}

QString HtmlTable::ToHtml() const {
    static const QString kIndent = QStringLiteral("   ");
    QString html =
        QStringLiteral("<table style=\"border-collapse: collapse; width:100%; table-layout:auto;\">\n");
    for (size_t row = 0; row < m_rows.size(); ++row) {
        const QString tag = (row == 0 && m_header) ? QStringLiteral("th") : QStringLiteral("td");
        html += kIndent + QStringLiteral("<tr>\n");
        for (const QString& cell : m_rows[row]) {
            html += kIndent + kIndent + u'<' + tag + QStringLiteral(" style=\"border:1px solid\">") + cell +
                    QStringLiteral("</") + tag + QStringLiteral(">\n");
        }
        html += kIndent + QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</table>");
    return html;
}

QString HtmlTableText(const std::vector<std::vector<QString>>& rows) {
    if (rows.empty())
        return {};
    HtmlTable table;
    for (size_t column = 0; column < rows[0].size(); ++column)
        table.SetHeaderCell(int(column), rows[0][column].toHtmlEscaped());
    for (size_t row = 1; row < rows.size(); ++row)
        for (size_t column = 0; column < rows[row].size(); ++column)
            table.SetCell(int(row), int(column), rows[row][column].toHtmlEscaped());
    return table.ToHtml();
}
