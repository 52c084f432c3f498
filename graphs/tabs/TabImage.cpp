#include "graphs/tabs/TabImage.h"

using namespace platform::ui;

namespace {
CTabImage::ImageChooser g_chooser = nullptr;
}

void CTabImage::SetImageChooser(ImageChooser chooser) {
    g_chooser = chooser;
}

CTabImage::CTabImage(const RECT& rect, CTab* owner) : CTabFrameWnd(rect, owner) {}
void CTabImage::SetImageName(const QString& name) {
    imageName = name;
    imageLoaded = 0;
}
void CTabImage::FitToImage() {}
QString CTabImage::GetInfoText() const {
    return QString();
}
void CTabImage::Draw(Dc*, const RECT&) {}
int CTabImage::Edit() {
    return 0;
}
void CTabImage::BuildContextMenu(CSubMenu&) {}
int CTabImage::OnBoxCommand(int) {
    return 0;
}
I_Db* CTabImage::GetDb() const {
    return nullptr;
}
bool CTabImage::LoadImage() {
    return false;
}
