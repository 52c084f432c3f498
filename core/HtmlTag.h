#pragma once

#include <QString>

#include <vector>

// Two small HTML writers: an element tree that renders a whole document, and a bordered
// grid of texts. Neither escapes anything: callers pass texts that are already HTML.

// One element with either children or a text.
class HtmlTag {
public:
    explicit HtmlTag(const QString& name);
    HtmlTag(const QString& name, const QString& text);
    virtual ~HtmlTag() = default;
    HtmlTag(const HtmlTag&) = default;
    HtmlTag& operator=(const HtmlTag&) = default;

    // The whole attribute text of the opening tag ("width=100%"); empty for none.
    void SetAttributes(const QString& attributes);
    // Appends a copy of the child as it is now and drops the element's own text.
    void AddChild(const HtmlTag& child);

    // The element and its descendants, one tag or text a line, nothing indented; an
    // element named exactly "html" is preceded by the document-type line.
    QString Render() const;
    // Writes Render() as a UTF-16LE text file with byte-order mark and CR LF line ends.
    bool SaveToFile(const QString& path) const;

private:
    QString m_name;
    QString m_attributes;
    std::vector<HtmlTag> m_children;
    QString m_text;
};

// A grid of cell texts written as one bordered table; rows may differ in length.
class HtmlTable {
public:
    // Makes at least rowCount rows exist, each of those with at least columnCount cells.
    void Resize(int rowCount, int columnCount);
    // Grows the table as needed and sets the cell.
    void SetCell(int row, int column, const QString& text);
    // Marks the first row as the header row and sets its cell.
    void SetHeaderCell(int column, const QString& text);
    QString ToHtml() const;

    // Appends empty rows until row exists.
    void EnsureRow(int row);
    // Ensures the row, then appends empty cells to it until column exists.
    void EnsureCell(int row, int column);

private:
    std::vector<std::vector<QString>> m_rows;
    bool m_header = false;
};

// The table as HTML: the first row the header, the rest data rows, every cell text escaped
// for HTML ("<" as "&lt;", "&" as "&amp;") so that it shows as written. Empty for no rows.
QString HtmlTableText(const std::vector<std::vector<QString>>& rows);
