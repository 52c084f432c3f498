#pragma once

#include "platform/ui/Wnd.h"

#include <QWidget>

class CDBChild;
class CHSplitWnd;
class CLBDataList;

// A share of a splitter as it is read and stored: within 0.05 to 0.95.
double ClampRelSize(double share);

// The plain client widget of the database window: the parent of its five children, which the
// main splitter lays out on each resize (no Qt layout is used for them).
class CDbClient : public QWidget {
public:
    explicit CDbClient(CDBChild& owner);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    CDBChild& m_owner;
};

// The empty child of a place whose window has not come yet: the place's id as its
// objectName, painted with the window background.
class CEmptyPlace : public QWidget {
public:
    explicit CEmptyPlace(int id, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The left column: the tree window above the record list with a bar between them. Neither is
// owned; the bar is. The share of the tree is remembered while the record list is hidden.
class CTreeSplit : public platform::ui::Wnd<QWidget> {
public:
    CTreeSplit(QWidget* tree, CLBDataList* dataList);
    // Stores "DataListWndRelSize" from the bar while the record list is shown.
    ~CTreeSplit() override;

    CHSplitWnd* GetSplitter() const { return m_pSplitter; }
    QWidget* GetTree() const { return m_pTree; }
    CLBDataList* GetDataList() const { return m_pDataList; }
    // The tree's share; the remembered one is -1.0 while none is kept.
    double GetTreeShare() const;
    void SetTreeShare(double share);
    double GetRememberedShare() const { return m_dRememberedShare; }
    void SetRememberedShare(double share) { m_dRememberedShare = share; }

protected:
    int OnCreate() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Makes the record list's window in the split; null without a record list.
    QWidget* CreateDataList();

    QWidget* m_pTree = nullptr;
    CLBDataList* m_pDataList = nullptr;
    CHSplitWnd* m_pSplitter = nullptr;
    double m_dRememberedShare = -1.0;
};
