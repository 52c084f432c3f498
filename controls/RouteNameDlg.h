#pragma once

#include "platform/ui/Dialog.h"

#include <QString>

// Asks for the name of a new route or a new name for a route. The dialog checks nothing:
// whether the name is taken is the caller's question.
class CRouteName : public platform::ui::Dialog {
public:
    CRouteName(QString name, bool newRoute, QWidget* parent = nullptr);

    QString m_Name;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    bool m_bNewRoute;
};

// True on OK, with the name then holding the edited text; false and the name unchanged on
// Cancel.
bool ShowRouteNameDialog(QWidget* parent, QString& name, bool newRoute);
