#include "core/ImageGeometry.h"

#include "core/NumericUtils.h"

bool FitSizeKeepAspect(int W, int H, int w, int h, int& width, int& height) {
    const int a = RoundToInt(double(w) / h * H);
    const int b = RoundToInt(double(h) / w * W);
    if (a > W) {
        if (b > H)
            return false;
        width = W;
        height = b;
        return true;
    }
    if (b <= H && h < w) {
        width = W;
        height = b;
    } else {
        width = a;
        height = H;
    }
    return true;
}

QRect FitRectKeepAspect(const QRect& box, const QRect& source) {
    const double sw = source.width();
    const double sh = source.height();
    const int left = box.left();
    const int top = box.top();
    const int right = left + box.width();
    const int bottom = top + box.height();
    const double W = box.width();
    const double H = box.height();
    const int cx = RoundToInt((right - left) / 2.0 + left);
    const int cy = RoundToInt((bottom - top) / 2.0 + top);
    // Full width with the height centred, or full height with the width centred.
    auto acrossWidth = [&](double fh) {
        const int t = RoundToInt(cy - fh / 2);
        return QRect(QPoint(left, t), QSize(right - left, RoundToInt(fh)));
    };
    auto acrossHeight = [&](double fw) {
        const int l = RoundToInt(cx - fw / 2);
        return QRect(QPoint(l, top), QSize(RoundToInt(fw), bottom - top));
    };
    if (sh < sw) {
        const double fh = sh * W / sw;
        if (H < RoundToInt(fh))
            return acrossHeight(sw * H / sh);
        return acrossWidth(fh);
    }
    const double fw = sw * H / sh;
    if (W < RoundToInt(fw))
        return acrossWidth(sh * W / sw);
    return acrossHeight(fw);
}

bool FitImageSize(int largestSide, int& width, int& height) {
    if (width > height) {
        if (width <= largestSide)
            return false;
        height = RoundToInt(double(largestSide) * height / width);
        width = largestSide;
        return true;
    }
    if (height <= largestSide)
        return false;
    width = RoundToInt(double(largestSide) * width / height);
    height = largestSide;
    return true;
}
