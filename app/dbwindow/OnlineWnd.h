#pragma once

#include "platform/ui/Wnd.h"

#include <QWidget>

class I_Db;

// The online window of the database window, created hidden: it only paints its client with
// the window background.
class COnlineWnd : public platform::ui::Wnd<QWidget> {
public:
    explicit COnlineWnd(I_Db* db) : m_pDb(db) {}

    I_Db* GetDb() const { return m_pDb; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    I_Db* m_pDb = nullptr;
};
