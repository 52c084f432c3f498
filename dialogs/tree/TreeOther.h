#pragma once

#include "controls/PropertyItem.h"
#include "core/k220/PhysicalUnit.h"
#include "platform/ui/Dialog.h"

#include <QString>

#include <cstdint>
#include <vector>

class CBranch;
class CPropertyGridMultiColCtrl;
class CTreeDlg;

// The Other tab: route alternative name and route-path flag, route measuring mode, user id,
// online delay, roller diameter, and the motor's line frequency and number of poles.
class CTreeOther : public platform::ui::Dialog, public ICallBack {
public:
    static constexpr int IDD = 641;
    static constexpr int IDC_GRID_FRAME = 1756;
    static constexpr int32_t ROUTE_MODE_VARIOUS = 1024;
    static constexpr int32_t USE_IN_PATH_VARIOUS = 1024;

    CTreeOther(CTreeDlg* parent, const std::vector<CBranch*>& items);
    ~CTreeOther() override;

    bool SaveToItems();
    void OnMachineChanged();
    void OnMeasPointChanged();
    void OnCallback(void* sender, int32_t code) override;

    CPropertyGridMultiColCtrl* GetGrid() const { return m_pGrid; }
    const k220::PhysicalUnit& GetRollerUnit() const { return m_RollerUnit; }
    // The value items' names.
    static QString ShortNameName();
    static QString UseInRoutePathName();
    static QString RouteModeName();
    static QString UserIdName();
    static QString OnlineDelayName();
    static QString RollerName();
    static QString LineFrequencyName();
    static QString PolesName();

protected:
    bool OnInitDialog() override;

private:
    static const platform::ui::DialogTemplate* Template();
    bool LoadFromItems();
    void BuildGrid();
    bool AnyMachineOrPoint() const;
    IPropertyItem* Find(const QString& name) const;

    CTreeDlg* m_pParent;
    std::vector<CBranch*> m_Items; // not owned
    QString m_ShortName;
    int32_t m_ShortNameVarious = 0;
    int32_t m_UseInRoutePath = 1;
    int32_t m_UseInRoutePathVarious = 0;
    QString m_UserId;
    int32_t m_UserIdVarious = 0;
    int32_t m_bInitialised = 0;
    int32_t m_OnlineDelayVarious = 0;
    int32_t m_OnlineDelay = 0;
    int32_t m_PoleCount = 0;
    double m_LineFrequency = 0.0;
    k220::PhysicalUnit m_RollerUnit;
    double m_RollerDiameter = 0.0;
    int32_t m_RouteMeasMode = 0;
    CPropertyGridMultiColCtrl* m_pGrid = nullptr; // owned
};
