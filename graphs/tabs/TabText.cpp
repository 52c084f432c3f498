#include "graphs/tabs/TabText.h"

#include <QTextDocument>

using namespace platform::ui;

const char* const kDefaultTabTextRtf =
    "{\\rtf1\\ansi\\ansicpg1250\\deff0\\deflang1029{\\fonttbl{\\f0\\fnil\\fcharset0 Times New Roman;}}}";

CTabText::CTabText(const RECT& rect, CTab* owner, const ProtocolItem*)
    : CTabFrameWnd(rect, owner), richText(std::make_unique<QTextDocument>()) {}
CTabText::~CTabText() = default;
void CTabText::SetText(const QString&) {}
QString CTabText::GetText() const {
    return QString();
}
void CTabText::Draw(Dc*, const RECT&) {}
int CTabText::Edit() {
    return 0;
}
void CTabText::BuildContextMenu(CSubMenu&) {}
void CTabText::LayOut(double, int, int) {}

CTabText_New::CTabText_New(const RECT& rect, CTab* owner, const ProtocolItem* item)
    : CTabText(rect, owner, item) {}
void CTabText_New::Draw(Dc*, const RECT&) {}
