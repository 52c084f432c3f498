// Online start and stop on a database file with a second information row of a greater ID, the
// database reporting through the program's error box: the lock is written into that row and
// cleared again, and no box comes, from the window or from the stop's worker.
#include "OnlineServiceTestSupport.h"
#include "app/dbwindow/KxLogDlg.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrOrvexMdCom.h"
#include "model/gui/DbErrorMB.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

using namespace onlinetest;

namespace {

class OnlineTwoInfoRowsTest : public OnlineServiceTest {};

TEST_F(OnlineTwoInfoRowsTest, StartAndStopWriteTheGreaterRowWithoutABox) {
    CDbErrorMB errorBox;
    dbSink = &errorBox;
    ASSERT_NE(OpenWindow(), nullptr);
    ASSERT_EQ(db->Execute(QStringLiteral(
                  "INSERT INTO Tbl_Info(ID, Version, Orvex_Version, Route_Format, OnlineLock, XmlInfo) "
                  "SELECT ID + 5, Version, Orvex_Version, Route_Format, OnlineLock, "
                  "replace(XmlInfo, '<IsOnlineDb>0<', '<IsOnlineDb>1<') FROM Tbl_Info;")),
              1);
    StartService();
    servicetest::SetBehaviour(db->GetName(), "");
    {
        Boxes boxes;
        window->StartOnline(0);
        EXPECT_EQ(boxes.Texts(), QStringList{g_strOrvexMdCom.OnlineStartDone});
    }
    EXPECT_EQ(db->Lock(), GetCachedComputerName());

    Boxes boxes;
    QElapsedTimer took;
    took.start();
    KxLogDlg dlg(window, g_strCommon.StopDatColl, KxLogDlg::kModeStop, true);
    EXPECT_EQ(dlg.DoModal(), platform::ui::IDOK);
    EXPECT_LT(took.elapsed(), 15000);
    EXPECT_TRUE(dlg.IsDone());
    EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join(u'|').toStdString();
    EXPECT_TRUE(db->Lock().isEmpty());
    // The first row is left as it was.
    QString first = QStringLiteral("?");
    ASSERT_TRUE(db->QueryRow(QStringLiteral("SELECT ifnull(OnlineLock, '') FROM Tbl_Info ORDER BY ID"),
                             {{&first, 0, COLTYPE_TEXT}}));
    EXPECT_TRUE(first.isEmpty()) << first.toStdString();
}

} // namespace
