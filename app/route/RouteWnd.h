#pragma once

#include "platform/ui/Wnd.h"

#include <QImage>
#include <QString>

#include <memory>

class CNRouteList;
class I_Db;

// The header band of the route window: the picture, the title and the subtitle.
class CRouteInfoWnd : public platform::ui::Wnd<QWidget> {
public:
    explicit CRouteInfoWnd(QWidget* parent = nullptr);
    ~CRouteInfoWnd() override;

    void SetTitle(const QString& title);
    void SetSubtitle(const QString& subtitle);
    const QString& GetTitle() const { return m_Title; }
    const QString& GetSubtitle() const { return m_Subtitle; }
    const QImage* GetPicture() const { return m_pPicture.get(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_Title;
    QString m_Subtitle;
    std::unique_ptr<QImage> m_pPicture;
};

// The route pane of the database window: the header over the route panel (the route list,
// its filter box and the route tree). Created hidden; the database window shows it in place
// of the graph pane.
class CRouteWnd : public platform::ui::Wnd<QWidget> {
public:
    static constexpr int kHeaderHeight = 80;
    static constexpr int kInfoId = 1;
    static constexpr int kPanelId = 2;

    explicit CRouteWnd(I_Db* db, QWidget* parent = nullptr);
    ~CRouteWnd() override;

    CRouteInfoWnd* GetInfoWnd() const { return m_pInfo; }
    CNRouteList* GetRouteList() const { return m_pList; }
    I_Db* GetDb() const { return m_pDb; }

    // The route tree's rows show alternative names with the flag; the subtitle says so.
    void SetShowAltNames(bool show);
    void RedrawRouteViews();

protected:
    int OnCreate() override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    I_Db* m_pDb = nullptr;
    CRouteInfoWnd* m_pInfo = nullptr;
    CNRouteList* m_pList = nullptr;
};
