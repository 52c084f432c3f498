#pragma once

#include "controls/Scale.h"
#include "platform/ui/Dialog.h"

#include <functional>
#include <memory>
#include <vector>

class QPushButton;

// The window's rule that fills one axis's range from the other's in an x/y pair: the master
// axis's range, and the other axis's range to fill.
using ZoomScaleRule = std::function<void(const CScale& master, CScale* other)>;

// One page of the zoom dialog: a child dialog that edits a copy of one axis's range (or of an
// x/y pair) and writes its targets only when the whole dialog is confirmed.
class IZoomScale : public platform::ui::Dialog {
public:
    IZoomScale(const platform::ui::DialogTemplate* dialogTemplate, QString title, int anyOrder);

    // Creates the page as a child of the parent when its window does not exist yet (1), else 0.
    virtual int CreatePage(QWidget* parent);
    // Writes the page's range into its targets; 1 when written.
    virtual int Apply(const std::vector<CScale*>& targets);
    // The range the page shows; 1 when it is a typed one.
    virtual int GetScale(CScale* out);
    // Whether the typed range can be written.
    virtual int Validate();

    const QString& GetTitle() const { return m_strTitle; }

protected:
    // The page's own Enter runs the dialog's OK handler.
    void OnOK() override;
    // Creates the page from its template; the pages' CreatePage.
    int CreateFromTemplate(QWidget* parent);
    // GetScale into the first target, when there is one.
    int ApplyToFirstTarget(const std::vector<CScale*>& targets);
    // GetScale into a fresh range: 0 for a bound at or beyond the unbounded values; with the
    // any-order flag 1; else 1 when from < to (from <= to with equalBoundsValid).
    int ValidateScale(bool equalBoundsValid);

    QString m_strTitle;
    int m_bAnyOrder = 0; // set: a range may run either way
};

// The zoom dialog: one page per axis (or per x/y pair) added before it opens, stacked from the
// top, with OK and Cancel under them. OK validates every page and only then writes every
// page's targets; an invalid page stops it with a warning and nothing is written.
class CZoomDlg : public platform::ui::Dialog {
    DECLARE_MESSAGE_MAP()
public:
    explicit CZoomDlg(QWidget* parent = nullptr);
    ~CZoomDlg() override;

    // A date-and-time page over the target; 0 (nothing added) once the dialog window exists
    // or for a null target.
    int AddScale(const QString& title, CScale* target, const CScale* autoRange, int anyOrder);
    // A number page with the unit beside the boxes; outFlag (may be null) gets 1 when "Auto"
    // was chosen and 2 otherwise.
    int AddScalePair(const QString& title, CScale* target, const CScale* autoRange, const QString& unit,
                     unsigned* outFlag, int anyOrder);
    // An x/y page whose ranges move together by the window's rules.
    int AddXYScales(const QString& title, const QString& unit, CScale* xTarget, CScale* yTarget,
                    const CScale* autoX, const CScale* autoY, ZoomScaleRule xFromY, ZoomScaleRule yFromX,
                    unsigned* outFlag, int anyOrder);
    int AddXYScalePage(const QString& title, const QString& unit, CScale* xTarget, CScale* yTarget,
                       const CScale* autoX, const CScale* autoY, ZoomScaleRule xFromY, ZoomScaleRule yFromX,
                       unsigned* outFlag, int anyOrder) {
        return AddXYScales(title, unit, xTarget, yTarget, autoX, autoY, std::move(xFromY), std::move(yFromX),
                           outFlag, anyOrder);
    }

    // The OK button's handler, which the pages' Enter runs too.
    void OnOKButton();

protected:
    bool OnInitDialog() override;
    void OnOK() override { OnOKButton(); }

private:
    void OnCancelButton();
    int AddPage(std::unique_ptr<IZoomScale> page, std::vector<CScale*> targets);

    struct Page {
        std::unique_ptr<IZoomScale> page;
        std::vector<CScale*> targets; // not owned
    };
    std::vector<Page> m_Pages;
    QPushButton* m_OK = nullptr;     // 1459
    QPushButton* m_Cancel = nullptr; // 1460
};
