// The quantisation test of the record list: a time-waveform record copied as a converter of
// the given sensitivity, range and bits would have measured it.
#include "app/dbwindow/TestTwfDlg.h"

#include "app/DbChild.h"
#include "app/accounts/UserAccounts.h"
#include "app/dbwindow/LBDataList.h"
#include "controls/MyTree.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/NumericUtils.h"
#include "core/texts/StrCommon.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/PackedSamples.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

using namespace platform::ui;

namespace {

// The label of the box, the text the invalid-value message names.
QString LabelOf(const QLineEdit* edit) {
    return edit->property("labelText").toString();
}

QLineEdit* AddBox(QVBoxLayout* layout, QWidget* parent, const QString& text, int id) {
    auto* label = new QLabel(text, parent);
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(id));
    // Kept on the box itself so that RefuseEdit needs only the edit to name the field in its
    // message.
    edit->setProperty("labelText", text);
    label->setBuddy(edit);
    layout->addWidget(label);
    layout->addWidget(edit);
    return edit;
}

} // namespace

CTESTTWFDlgDlg::CTESTTWFDlgDlg(QWidget* parent) : Dialog(nullptr, parent) {
    setWindowTitle(g_strCommon.TestTwf_Caption);
    auto* layout = new QVBoxLayout(this);
    m_pSensitivity = AddBox(layout, this, g_strCommon.TestTwf_Sensitivity, IDC_SENSITIVITY);
    m_pRange = AddBox(layout, this, g_strCommon.TestTwf_Range, IDC_RANGE);
    m_pBits = AddBox(layout, this, g_strCommon.TestTwf_Converter, IDC_BITS);
    auto* ok = new QPushButton(g_strCommon.TestTwf_Run, this);
    ok->setObjectName(QString::number(IDOK));
    ok->setDefault(true);
    layout->addSpacing(6);
    layout->addWidget(ok, 0, Qt::AlignRight);
    setMinimumWidth(260);
}

// The starting values give 24 V spread over 2^12 steps, which is 24000 / 4096 = 5.859375 mV a
// step.
bool CTESTTWFDlgDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    m_pSensitivity->setText(QStringLiteral("100"));
    m_pRange->setText(QStringLiteral("24"));
    m_pBits->setText(QStringLiteral("12"));
    return true;
}

void CTESTTWFDlgDlg::RefuseEdit(QLineEdit* edit) {
    ShowMessageBox(this, FormatString(g_strCommon.InvalidPropertyValue_Fmt, edit->text(), LabelOf(edit)),
                   g_strCommon.Error, MB_OK);
    edit->setFocus();
    edit->selectAll(); // the cursor goes to the end, which scrolls the text into view
}

// Leaves out at 0 on failure, whatever the parser may have written, and reports the field itself,
// so callers only return.
bool CTESTTWFDlgDlg::ParseEditDouble(QLineEdit* edit, double& out) {
    out = 0;
    if (ParseDoubleText(edit->text(), out))
        return true;
    out = 0;
    RefuseEdit(edit);
    return false;
}

void CTESTTWFDlgDlg::OnOK() {
    double s = 0, r = 0, b = 0;
    // Evaluation stops at the first field that doesn't parse, so one message appears at a time.
    if (!ParseEditDouble(m_pSensitivity, s) || !ParseEditDouble(m_pRange, r) || !ParseEditDouble(m_pBits, b))
        return;
    // A step of 0 or below would make every sample infinite or flip its sign.
    if (!(s > 0) || !std::isfinite(s))
        return RefuseEdit(m_pSensitivity);
    if (!(r > 0) || !std::isfinite(r))
        return RefuseEdit(m_pRange);
    // Fractions are dropped first: 12.9 counts as 12, and 0.9 becomes 0 and is refused. The range
    // test also keeps NaN and huge values away from the integer cast below.
    b = std::trunc(b);
    if (!(b >= 1 && b <= 31))
        return RefuseEdit(m_pBits);
    // The results are set only after all three values have passed, just before the dialog closes
    // with IDOK.
    sensitivity = s;
    range = r;
    bits = int32_t(b);
    EndDialog(IDOK);
}

// Reads the record before asking for the settings, then makes a new cell, links it into the tree
// and stores the quantised samples there. The samples are changed only in the local vector. False
// means cancelled or failed.
bool CLBDataList::TestTimeWaveform() {
    if (!CheckCanEditData(this))
        return false;
    // The cast also gives null when there is no cell, so one test covers both cases.
    auto* source = dynamic_cast<CDataCellTimeType*>(m_pCell);
    if (!source) {
        ShowMessageBox(this, QStringLiteral("Not a twf data cell?"), QString(), MB_OK);
        return false;
    }
    const std::vector<int> rows = SelectedListRows();
    if (rows.size() != 1) {
        ShowMessageBox(this, QStringLiteral("Please select just one record"), QString(), MB_OK);
        return false;
    }
    DynRecordHeader hdr{};
    std::vector<DynSample> samples;
    if (!source->ReadTimeRecord(m_pModel->Rows()[size_t(rows.front())].id, hdr, samples)) {
        ShowMessageBox(this, QStringLiteral("Can't read selected record"), QString(), MB_OK);
        return false;
    }
    // Bounds both the loop and the stored count. A header count of -1 gives 0, and a count of 2048
    // with 2000 samples read gives 2000.
    const size_t n = std::min(size_t(std::max(hdr.ItemCount, 0)), samples.size());

    CTESTTWFDlgDlg dlg(nullptr);
    if (dlg.DoModal() != IDOK)
        return false;
    const double s = dlg.sensitivity;
    // Volts to millivolts, the unit of the sensitivity: 24 becomes 24000.
    const double r = dlg.range * 1000;
    const int32_t b = dlg.bits;

    CDataCell* copy = source->CloneInto(source->GetDb(), source->GetParent(), false);
    if (!copy)
        return false;
    // The settings go into the name, so copies made with different values can be told apart, for
    // example " | sens 100 mV/unit | range 24000 mV | bits 12".
    copy->SetName(source->GetName() + FormatString(u" | sens %g mV/unit | range %g mV | bits %d", s, r, b));
    if (!copy->InsertIntoDb()) {
        delete copy; // never linked: the tree does not know it
        return false;
    }
    // From here on the copy is in the database and is no longer deleted here. The tree window
    // links it if there is one; otherwise it goes straight among its parent's children.
    CMyTree* tree = m_pOwner ? m_pOwner->GetTreeWindow() : nullptr;
    if (tree) {
        tree->AttachNewItem(copy);
    } else if (auto* parent = copy->GetParent() ? copy->GetParent()->AsDbItem() : nullptr) {
        parent->InsertChildSorted(copy);
    }

    const double q = r / std::pow(2.0, b);
    for (size_t i = 0; i < n; ++i) {
        const double x = samples[i].value;
        // To millivolts, down to a whole step, and back to the unit. With 100 mV/unit and a step
        // of 5.859375 mV, 1.0 is 17.07 steps, cut to 17, which gives 0.99609375. Truncation goes
        // towards zero, so -1.0 gives -0.99609375.
        samples[i].value = DoubleToFloatSafe(std::trunc(x * s / q) * q / s);
    }
    auto* target = dynamic_cast<CDataCellTimeType*>(copy);
    int32_t id = 0;
    // Time, data step and speed come from the source header, so the copy can be compared with the
    // original point by point. The count is n, not the header's, to match the buffer.
    if (!target || !target->StoreTimeRecordValues(id, hdr.Time, int32_t(n), hdr.DataStep, hdr.Speed, 1,
                                                  samples.data(), hdr.DC_A, hdr.Instrument, 0, 0, 0)) {
        ShowMessageBox(this, g_strCommon.TestTwf_CannotStore, QString(), MB_OK);
        return false;
    }
    return true;
}
