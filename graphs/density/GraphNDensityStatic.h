#pragma once

#include "graphs/painters/GraphNStatic.h"

#include <QString>

// The density trend: the N-trend painter with a title, set by the density window, that says
// which statistic of the records the trend shows; it stands before the active series'
// information text.
class CGraphNDensityStatic : public CGraphNStatic {
public:
    // "TOT" + " " + "Median" as the catalogue holds them now.
    static QString DefaultTitle();

    CGraphNDensityStatic(IGraphWnd* owner, int painterCode);
    ~CGraphNDensityStatic() override;

    void GetTitlePrefix(QString* out) override;
    // No repaint: the owner asks for an update afterwards.
    void SetTitle(const QString& title) { m_Title = title; }
    QString GetTitle() const { return m_Title; }

private:
    QString m_Title;
};
