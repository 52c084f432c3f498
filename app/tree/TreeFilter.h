#pragma once

#include "database/DbRecords.h"
#include "platform/WinTime.h"
#include "platform/ui/Dialog.h"

#include <QFont>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cfloat>
#include <cstdint>
#include <memory>
#include <vector>

class CBranch;
class CColorPickerCB;
class CDataCell;
class CDBTree;
class I_DB_TreeItem;
class I_InfoWnd;
class I_TreeItem;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QTimeEdit;

// The check boxes that every tree's filter shares, for the program's run; GUI thread only.
// Case-sensitive matching (1270), keeping the selection of the moment of opening (1482),
// and whether an empty search still shows its message box.
extern int g_bFilterCaseSensitive;
extern int g_bKeepItem;
extern int g_bShowNothingFoundBox;

// A tree item named by its database id, so that it survives a reload of the tree.
struct TreeFilterItemRef {
    CDBTree* owner = nullptr;
    int32_t id = -1;
    uint8_t branch = 0;

    void Set(CDBTree* tree, I_DB_TreeItem* item);
    // The loaded item, or null.
    I_DB_TreeItem* Resolve() const;
};

// One entry of the data-cell type list: the short key, the text shown in the type combo and
// the cell type code (-1 any type).
struct CellTypeEntry {
    QString key;
    QString display;
    int32_t type = 0;
};

// The search of a database tree: criteria kept between uses, applied to the items below a
// search root either as a filter (only the matches, their ancestors and the subtrees of
// matched branches keep rows) or as a selection. It is also the tree's modeless filter
// window, in which the user edits the criteria and keeps named filters in the database.
class TreeFilter : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    // Item scope and node type values.
    static constexpr int kScopeNone = 0, kScopeTreeItems = 1, kScopeDataCells = 2;
    static constexpr int kNodeAll = 0, kNodeMachines = 1, kNodePoints = 2;

    // The date bounds of one search, in program time; an off bound is open. Nested, since the
    // settings have a range type of that name.
    struct DateRange {
        uint8_t fromOn = 0;
        SYSTEMTIME from{};
        uint8_t toOn = 0;
        SYSTEMTIME to{};
        double fromTime = -DBL_MAX;
        double toTime = DBL_MAX;

        // Both bounds off, from yesterday 00:00:00.000, to today 23:59:59.999.
        static DateRange Default();
        bool IsActive() const { return fromOn || toOn; }
    };

    TreeFilter(CDBTree* tree, QWidget* parent = nullptr);
    ~TreeFilter() override;

    // --- What the tree and the database window use ---
    bool IsFilterOn() const { return m_bFilterOn != 0; }
    I_DB_TreeItem* GetSearchRoot() const { return m_SearchRoot.Resolve(); }
    // The criteria cleared and the whole tree shown again; route, dates, search root and the
    // saved filters stay. False without a root item.
    bool ResetFilter();
    // Creates and shows the modeless window over the tree; false when it is open already.
    bool ShowFilterDialog(QWidget* parent);
    bool IsDialogOpen() const;
    // One search below the root with the criteria members; true when something was marked or
    // the quick node-type selection ran.
    bool RunSearch(I_DB_TreeItem* root, bool selectMode);

    // --- The search ---
    void BuildTypeList();
    const std::vector<CellTypeEntry>& GetTypeList() const { return m_TypeList; }
    // The display flag of the item and of its whole subtree.
    void SetShownRecursive(I_TreeItem* item, int value);
    // The filter mark of every item below the search root.
    void ClearMarks(int value);
    // Both of the above before a search or after it: top and its subtree shown, and the marks
    // cleared, in one walk where the search root lies in top's subtree.
    void ShowAllAndClearMarks(I_TreeItem* top);
    // The Severity value of the level; -1 for an unknown id.
    int GetSeverityRank(int32_t severityId) const;
    // Tokens of a criterion; every character of the separators splits.
    static QStringList SplitCriteria(const QString& text, const QString& separators);
    static QString FoldCase(const QString& text);
    static bool IsQuoted(const QString& token);
    static QString Unquote(const QString& token);
    // The branch, cell and location matches take their tokens folded as the case setting asks.
    bool MatchBranchText(I_DB_TreeItem* item, const QStringList& treeTokens) const;
    bool MatchPathPrefix(I_DB_TreeItem* root, I_TreeItem* item, const QString& prefix) const;
    bool MatchCellText(I_DB_TreeItem* item, const QStringList& cellTokens, const QStringList& treeTokens,
                       int nodeType) const;
    bool MatchCellLocation(I_DB_TreeItem* root, I_TreeItem* parent, const QString& token, int nodeType) const;
    // The tokens folded as for the match functions.
    bool MarkMatches(I_DB_TreeItem* root, const QStringList& treeTokens, const QStringList& cellTokens,
                     int itemScope, int nodeType, const std::vector<int32_t>& typeCodes, int lowestRank,
                     bool selectMode, const DateRange& range);
    void MarkMeasPoints(I_TreeItem* item);
    // The machines at or below the item, not looking below a machine.
    void MarkMachines(I_TreeItem* item);
    bool ApplyMarks(I_TreeItem* item);
    bool SelectTreeItem(I_DB_TreeItem* item);
    // Selects or deselects a row of the tree window, -1 every row; the tree takes the focus.
    void SelectTreeRow(int row, bool select);
    void SelectMarkedItems(I_DB_TreeItem* item);

    // --- The search state ---
    CDBTree* m_pTree = nullptr; // not owned
    uint8_t m_bFilterOn = 0;
    TreeFilterItemRef m_SearchRoot;
    std::vector<TreeFilterItemRef> m_InitialSelection;
    uint8_t m_bModeless = 0;
    int m_nFoundCount = 0;
    int m_nItemScope = kScopeNone;
    int m_nNodeType = kNodeAll;
    QString m_strTreeItemText;
    QString m_strDataCellText;
    QString m_strTypeText;
    int32_t m_nSeverityId = -1;
    int32_t m_nRouteId = -1;
    double m_dFromTime = -DBL_MAX;
    double m_dToTime = DBL_MAX;
    DateRange m_DateRange;
    std::vector<TreeFilterRec> m_SavedFilters;

protected:
    // The progress window of one search; a test replaces it to read what it shows.
    virtual std::unique_ptr<I_InfoWnd> OpenProgressWindow(const QString& title, const QString& text);

    // --- The window ---
    void DoDataExchange(platform::ui::DataExchange* dx) override;
    bool OnInitDialog() override;
    // Enter: Filter while it is enabled; the window stays open.
    void OnOK() override;
    // Close, Esc, the close box: the selection of the moment of opening back when 1482 is
    // ticked, the controls kept in the search state, the window destroyed.
    void OnCancel() override;

public:
    // The control template of the window.
    static const platform::ui::DialogTemplate& FilterTemplate();

    // --- Commands of the window ---
    void OnFilterClicked();
    void OnSelectClicked();
    void OnTurnOffClicked();
    void OnCloseClicked() { OnCancel(); }
    void OnSaveClicked();
    void OnDeleteClicked();
    void OnSavedFilterChanged();
    void OnSavedFilterDblClk();
    void OnCaseSensitiveClicked();
    void OnKeepSelectionClicked();
    void OnNodeTypeClicked();
    void OnFromToClicked();
    void UpdateButtons();
    void OnTypeChanged();
    void OnSeverityChanged();
    void OnRouteChanged();

    // --- Helpers of the window ---
    void SetControlTexts();
    void UpdateCaption();
    void FillRouteCombo();
    void FillSavedFilterList();
    void EnableDatePickers();
    // The id of the first severity level named as the selected entry of 1332; -1 for none.
    int32_t GetChosenSeverityId() const;
    // The route of the selected entry of 1637; -1 for none.
    int32_t GetChosenRouteId() const;
    // The texts, item scope, node type and severity id from the controls.
    void ReadCriteria();
    // The controls into the search state, as the window closes.
    void StoreControls();
    // The date bounds the search uses: the window's check boxes and pickers while it has
    // them, else the from and to times of the search state.
    DateRange GetSearchDateRange() const;
    // The route the search uses: the window's choice while it has the combo, else the
    // route id of the search state.
    int32_t GetSearchRouteId() const;
    void ShowStatus(const QString& text);
    void HideStatus();
    void ShowNothingFoundBox();
    // Repaints the tree window and, once the window has been opened, the frame's filter menu.
    void UpdateFilterRibbon();

    // --- The controls (bound by DoDataExchange while the window exists) ---
    QPointer<QRadioButton> m_rbNodeAll;     // 1265
    QPointer<QRadioButton> m_rbNodeMachine; // 1312
    QPointer<QRadioButton> m_rbNodePoint;   // 1313
    QPointer<QLineEdit> m_edTreeItemText;   // 1316
    QPointer<QComboBox> m_cbCellType;       // 1184
    QPointer<QLineEdit> m_edDataCellText;   // 1323
    QPointer<QPushButton> m_btnFilter;      // 1304
    QPointer<QPushButton> m_btnTurnOff;     // 1319
    QPointer<QPushButton> m_btnClose;       // 1310
    QPointer<QLabel> m_lblStatus;           // 1322
    QPointer<CColorPickerCB> m_cbSeverity;  // 1332
    QPointer<QPushButton> m_btnSelect;      // 1318
    QPointer<QCheckBox> m_chkCaseSensitive; // 1270
    QPointer<QComboBox> m_cbRoute;          // 1637
    QPointer<QLabel> m_lblSavedFilters;     // 1852
    QPointer<QListWidget> m_lbSavedFilters; // 1854
    QPointer<QPushButton> m_btnSave;        // 1853
    QPointer<QPushButton> m_btnDelete;      // 1057
    QPointer<QCheckBox> m_chkKeepItem;      // 1482
    QPointer<QDateEdit> m_dtFromDate;       // 1747
    QPointer<QTimeEdit> m_dtFromTime;       // 1386
    QPointer<QDateEdit> m_dtToDate;         // 1749
    QPointer<QTimeEdit> m_dtToTime;         // 1750
    QPointer<QCheckBox> m_chkFrom;          // 1271
    QPointer<QCheckBox> m_chkTo;            // 1272

    // The bold font of the status line, made at the first opening.
    std::unique_ptr<QFont> m_pStatusFont;

private:
    std::vector<CellTypeEntry> m_TypeList;
};
