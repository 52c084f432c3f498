/*
 * Forwards each call to one getter of the element, with no value kept or changed on the way, so
 * widget code can write GetColor(e) for e->GetStyleColor(). Most read the Style getters; a few
 * with Element or Content in their name read the Node getters instead, which are separate values.
 * The element pointer is used unchecked and must not be null.
 */
#pragma once

#include "dataviewer/layout/DVObject.h"

#include <vector>

// The style values of an element as the widgets read them, under their short names.

inline QString GetTitle(const DVObject* e) { return e->GetStyleTitle(); }
inline int GetTitleAlign(const DVObject* e) { return e->GetStyleTitleAlign(); }
inline COLORREF GetTitleColor(const DVObject* e) { return e->GetStyleTitleColor(); }
inline COLORREF GetTitleBgColor(const DVObject* e) { return e->GetStyleTitleBgColor(); }
inline COLORREF GetColor(const DVObject* e) { return e->GetStyleColor(); }
inline COLORREF GetBackgroundColor(const DVObject* e) { return e->GetStyleBackgroundColor(); }
// Reads the node's background, where GetBackgroundColor reads the style's; the two are not
// interchangeable.
inline COLORREF GetElementBackgroundColor(const DVObject* e) { return e->GetNodeBackgroundColor(); }
inline COLORREF GetBorderColor(const DVObject* e) { return e->GetStyleBorderColor(); }
inline int GetBorderSize(const DVObject* e) { return e->GetStyleBorderSize(); }
// The node's border size, the same value that DVILayout puts into the slots when it arranges its
// children; GetBorderSize gives the style's.
inline int GetElementBorderSize(const DVObject* e) { return e->GetNodeBorderSize(); }
inline int GetMargin(const DVObject* e) { return e->GetStyleMargin(); }
// The node's margin, as against the style's margin from GetMargin.
inline int GetContentMargin(const DVObject* e) { return e->GetNodeMargin(); }
inline int GetSpacing(const DVObject* e) { return e->GetStyleSpacing(); }
// Shares its name with the member it calls. Inside a class derived from DVObject the member hides
// this function, so an unqualified GetFont(this) does not compile there.
inline const CFont* GetFont(const DVObject* e) { return e->GetFont(); }
inline const CFont* GetTitleFont(const DVObject* e) { return e->GetStyleTitleFont(); }
inline const CFont* GetPlotFont(const DVObject* e) { return e->GetStylePlotFont(); }
inline const CFont* GetPlotFontSmall(const DVObject* e) { return e->GetStyleSmallPlotFont(); }
inline int GetNumberPrecision(const DVObject* e) { return e->GetStyleNumberPrecision(); }
inline bool GetSmallVal(const DVObject* e) { return e->GetStyleSmallVal(); }
inline COLORREF GetPlotColor(const DVObject* e) { return e->GetStylePlotColor(); }
inline COLORREF GetPlotBackgroundColor(const DVObject* e) { return e->GetStylePlotBackgroundColor(); }
inline COLORREF GetPlotFillColor(const DVObject* e) { return e->GetStylePlotFillColor(); }
inline int GetPlotLineSize(const DVObject* e) { return e->GetStylePlotLineSize(); }
inline COLORREF GetHdrBgColor(const DVObject* e) { return e->GetStyleHdrBgColor(); }
// A fractional factor, like GetRowHeightCoef: kept in an int, 1.5 would become 1.
inline double GetHdrHeightCoef(const DVObject* e) { return e->GetStyleHdrHeightCoef(); }
inline double GetRowHeightCoef(const DVObject* e) { return e->GetStyleRowHeightCoef(); }
inline COLORREF GetGridColor(const DVObject* e) { return e->GetStyleGridClr(); }
inline int GetGridLineSize(const DVObject* e) { return e->GetStyleGridLineSize(); }
inline bool GetDispGrid(const DVObject* e) { return e->GetStyleDispGrid(); }
// Returns a vector by value, so each call gives another one. Keep it in a local for a loop:
// begin() and end() taken from two calls belong to different vectors.
inline std::vector<COLORREF> GetColorPalette(const DVObject* e) { return e->GetStyleColorPalette(); }
inline DvTimeInterval GetTimeInterval(const DVObject* e) { return e->GetStyleTimeInterval(); }
inline int GetDataSource(const DVObject* e) { return e->GetStyleDataSource(); }
inline int GetUnitSource(const DVObject* e) { return e->GetStyleUnitSource(); }
inline bool GetDispAlarmColor(const DVObject* e) { return e->GetStyleDispAlarmColor(); }
inline bool GetDispLimitValue(const DVObject* e) { return e->GetStyleDispLimitValue(); }
inline bool GetDispLegend(const DVObject* e) { return e->GetStyleDispLegend(); }
// A text, not a switch like GetDispLegend or GetDispAutoScaleBtn, so it cannot be tested as a
// bool.
inline QString GetLegendDispBtn(const DVObject* e) { return e->GetStyleLegendDispBtn(); }
inline bool GetDispDataSource(const DVObject* e) { return e->GetStyleDispDataSource(); }
inline bool GetDispDbgInf(const DVObject* e) { return e->GetStyleDispDbgInf(); }
inline int GetRealTimeReloadSec(const DVObject* e) { return e->GetStyleRtRldIntDynSec(); }
inline bool GetCompact(const DVObject* e) { return e->GetStyleCompact(); }
inline int GetAlign(const DVObject* e) { return e->GetStyleAlign(); }
inline int GetValign(const DVObject* e) { return e->GetStyleValign(); }
inline int GetScaleMode(const DVObject* e) { return e->GetStyleScaleMode(); }
inline bool GetDispAutoScaleBtn(const DVObject* e) { return e->GetStyleDispAutoSclBtn(); }
inline bool GetAlwaysDispZeroX(const DVObject* e) { return e->GetStyleAlwaysDispZeroX(); }
inline bool GetAlwaysDispMinMaxX(const DVObject* e) { return e->GetStyleAlwaysDispMinmaxX(); }
inline bool GetClickable(const DVObject* e) { return e->GetStyleClickable(); }
// Hands the caller's fallback to the getter, while GetHdrBgColor calls the same getter without
// one.
inline COLORREF GetHdrBgColorOr(const DVObject* e, COLORREF fallback) { return e->GetStyleHdrBgColor(fallback); }
