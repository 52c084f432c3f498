#include "graphs/tabs/TabTime.h"

using namespace platform::ui;

CTabTime::CTabTime(const RECT& rect, CTab* owner) : CTabFrameWnd(rect, owner) {}
void CTabTime::SetCurrentTime() {}
void CTabTime::SetTime(uint64_t fileTime) {
    time = fileTime;
}
QString CTabTime::GetDisplayText() const {
    return QString();
}
void CTabTime::Draw(Dc*, const RECT&) {}
int CTabTime::Edit() {
    return 1;
}
void CTabTime::BuildContextMenu(CSubMenu&) {}
int CTabTime::OnBoxCommand(int) {
    return 0;
}
QString CTabTime::FormatStoredTime(uint64_t) {
    return QString();
}
bool CTabTime::ParseStoredTime(const QString&, uint64_t&) {
    return false;
}
