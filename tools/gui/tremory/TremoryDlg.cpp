/*
 * Runs the window that takes an input video, lets the user pick a frame range and marks, and
 * computes an output video shown beside it. OpenInputVideo loads a file into the left control and
 * sets the slider; the slider passes its selection on to that control. OnStart checks and clears
 * the output path, then RunCalculation gathers the settings from the controls, runs the action
 * under a progress box and shows the result. The mode check boxes and the modes of the input
 * control are separate states, so code that changes one must change the other.
 */
#include "tools/gui/tremory/TremoryDlg.h"

#include "controls/ActionProgressDlg.h"
#include "controls/DlgItemUtils.h"
#include "controls/OpenWrittenFile.h"
#include "core/FileUtils.h"
#include "core/gui/FileDialogs.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrTremory.h"
#include "graphs/controls/TimeSlider.h"
#include "model/cells/DataCell.h"
#include "platform/ui/ScreenFit.h"
#include "tools/gui/FfmpegPlugin.h"
#include "tools/gui/IconButtons.h"
#include "tools/gui/tremory/CompTremoryAction.h"
#include "tools/gui/tremory/CvShowCtrl.h"
#include "tools/gui/tremory/FrequencyDetection.h"
#include "tools/gui/tremory/FrequencyLabels.h"
#include "tools/gui/tremory/VideoIoLoader.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QScreen>
#include <QStyle>

#include <algorithm>

using namespace platform::ui;

namespace Tremory {

namespace {

using T = TremoryDlg;

constexpr uint32_t kVisible = WS_VISIBLE;
constexpr uint32_t kTab = WS_VISIBLE | WS_TABSTOP;

// The window's controls; their texts are set by the initialisation.
constexpr DialogItem kItems[] = {
    {T::IDC_INPUT_LABEL, ControlKind::Static, kVisible, 7, 7, 36, 8, ""},
    {T::IDC_INPUT, ControlKind::Edit, kTab | ES_AUTOHSCROLL, 7, 17, 192, 14, ""},
    {T::IDC_INPUT_BROWSE, ControlKind::PushButton, kTab, 201, 17, 18, 14, ".."},
    {T::IDC_START, ControlKind::PushButton, kTab, 230, 17, 50, 14, ""},
    {T::IDC_OUTPUT_LABEL, ControlKind::Static, kVisible, 7, 41, 42, 8, ""},
    {T::IDC_OUTPUT, ControlKind::Edit, kTab | ES_AUTOHSCROLL, 7, 51, 192, 14, ""},
    {T::IDC_OUTPUT_BROWSE, ControlKind::PushButton, kTab, 201, 51, 18, 14, ".."},
    {T::IDC_OPEN_PLAYER, ControlKind::PushButton, kTab, 230, 51, 89, 14, ""},
    {T::IDC_ADVANCED, ControlKind::CheckBox, kTab | BS_AUTOCHECKBOX, 294, 19, 80, 10, ""},
    {T::IDC_SLIDER_PLACE, ControlKind::Static, 0, 7, 87, 241, 49, ""},
    {T::IDC_PLAY_INPUT, ControlKind::PushButton, kTab, 295, 116, 50, 14, ""},
    {T::IDC_PLAY_OUTPUT, ControlKind::PushButton, kTab, 646, 116, 50, 14, ""},
    {T::IDC_INPUT_VIDEO, ControlKind::Static, 0, 7, 137, 340, 182, ""},
    {T::IDC_OUTPUT_VIDEO, ControlKind::Static, 0, 356, 137, 340, 182, ""},
    {T::IDC_ADVANCED_GROUP, ControlKind::GroupBox, kVisible, 375, 7, 190, 86, ""},
    {T::IDC_COLOR_LABEL, ControlKind::Static, kVisible, 383, 19, 58, 8, ""},
    {T::IDC_COLOR, ControlKind::ComboBox, kTab | CBS_DROPDOWNLIST, 383, 29, 58, 61, ""},
    {T::IDC_MODE_LABEL, ControlKind::Static, kVisible, 456, 19, 57, 8, ""},
    {T::IDC_MODE, ControlKind::ComboBox, kTab | CBS_DROPDOWNLIST, 456, 29, 58, 63, ""},
    {T::IDC_FREQUENCY, ControlKind::CheckBox, kTab | BS_AUTOCHECKBOX, 384, 47, 162, 10, ""},
    {T::IDC_CROP, ControlKind::CheckBox, kTab | BS_AUTOCHECKBOX, 384, 62, 162, 10, ""},
    {T::IDC_STABILISE, ControlKind::CheckBox, kTab | BS_AUTOCHECKBOX, 384, 76, 162, 10, ""},
    {T::IDC_FREQUENCY_INFO, ControlKind::Static, kVisible, 546, 47, 20, 20, ""},
    {T::IDC_CROP_INFO, ControlKind::Static, kVisible, 546, 62, 20, 20, ""},
    {T::IDC_STABILISE_INFO, ControlKind::Static, kVisible, 546, 76, 20, 20, ""},
    {2225, ControlKind::GroupBox, kVisible, 577, 7, 119, 86, ""},
    {2220, ControlKind::Static, kVisible, 587, 22, 102, 8, ""},
    {2221, ControlKind::Static, kVisible, 587, 40, 102, 8, ""},
    {2222, ControlKind::Static, kVisible, 587, 53, 102, 8, ""},
    {2223, ControlKind::Static, kVisible, 587, 66, 102, 8, ""},
    {2224, ControlKind::Static, kVisible, 587, 79, 102, 8, ""},
};

// The items with style 0 are hidden place holders: the slider and the two video controls are later
// put at their positions.
const DialogTemplate kTemplate{"", WS_THICKFRAME, 703, 326, "MS Shell Dlg", 8, kItems};

// The group that the Advanced box shows or hides. The frequency result labels are not in it, since
// ShowDetectedFrequencies controls those.
constexpr int kAdvancedIds[] = {T::IDC_ADVANCED_GROUP, T::IDC_COLOR_LABEL,   T::IDC_COLOR,
                                T::IDC_MODE_LABEL,     T::IDC_MODE,          T::IDC_CROP,
                                T::IDC_STABILISE,      T::IDC_FREQUENCY,     T::IDC_FREQUENCY_INFO,
                                T::IDC_CROP_INFO,      T::IDC_STABILISE_INFO};

// Red goes into the lowest byte: Rgb(1, 2, 3) is 0x030201.
constexpr COLORREF Rgb(int r, int g, int b) {
    return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16);
}

constexpr int kPlayIcon = 786;
constexpr int kMinDetectionFrames = kDetectionMinFrames;

// Escaping has to come first, or the inserted line breaks would be escaped too and show up as
// text.
QString Html(const QString& text) {
    return text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

} // namespace

// Button clicks arrive through this map. The slider, dropped files and the demo button use
// callbacks set in OnInitDialog, and the Enter, Shift and Ctrl keys come through eventFilter.
BEGIN_MESSAGE_MAP(TremoryDlg, Dialog)
ON_BN_CLICKED(TremoryDlg::IDC_START, OnStart)
ON_BN_CLICKED(TremoryDlg::IDC_INPUT_BROWSE, OnBrowseInput)
ON_BN_CLICKED(TremoryDlg::IDC_OUTPUT_BROWSE, OnChooseOutput)
ON_BN_CLICKED(TremoryDlg::IDC_OPEN_PLAYER, OnOpenInPlayer)
ON_BN_CLICKED(TremoryDlg::IDC_PLAY_INPUT, OnPlayInput)
ON_BN_CLICKED(TremoryDlg::IDC_PLAY_OUTPUT, OnPlayOutput)
ON_BN_CLICKED(TremoryDlg::IDC_FREQUENCY, OnFrequencyCheck)
ON_BN_CLICKED(TremoryDlg::IDC_CROP, OnCropCheck)
ON_BN_CLICKED(TremoryDlg::IDC_STABILISE, OnStabiliseCheck)
ON_BN_CLICKED(TremoryDlg::IDC_ADVANCED, OnAdvanced)
END_MESSAGE_MAP()

TremoryDlg::TremoryDlg(QWidget* parent) : Dialog(&kTemplate, parent) {
    // An ordinary window with its own task-bar entry, not a dialog kept over its owner.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
}

TremoryDlg::~TremoryDlg() = default;

// The names are lower case and without a dot, the form OnDropFiles compares with.
const QStringList& TremoryDlg::AcceptedExtensions() {
    static const QStringList extensions{QStringLiteral("mp4"), QStringLiteral("mov")};
    return extensions;
}

// Completes the window in a fixed order: look up the controls, fill texts and lists, make the
// slider, then the two video controls that cover their place holders. The final resize comes last,
// because resizeEvent needs the recorded start geometry and both video controls.
bool TremoryDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    const QString programIcon = QStringLiteral(":/ICON/128.svg");
    if (QFile::exists(programIcon))
        setWindowIcon(QIcon(programIcon));

    // The controls carry their id as object name, so they are found by the number as text.
    m_pInputEdit = findChild<QLineEdit*>(QString::number(IDC_INPUT));
    m_pOutputEdit = findChild<QLineEdit*>(QString::number(IDC_OUTPUT));
    m_pColor = findChild<QComboBox*>(QString::number(IDC_COLOR));
    m_pMode = findChild<QComboBox*>(QString::number(IDC_MODE));
    m_pAdvanced = findChild<QCheckBox*>(QString::number(IDC_ADVANCED));
    m_pFrequency = findChild<QCheckBox*>(QString::number(IDC_FREQUENCY));
    m_pCrop = findChild<QCheckBox*>(QString::number(IDC_CROP));
    m_pStabilise = findChild<QCheckBox*>(QString::number(IDC_STABILISE));

    setWindowTitle(g_strTremory.Tremory);
    const std::pair<int, QString> texts[] = {
        {IDC_INPUT_LABEL, g_strTremory.InputFile},
        {IDC_START, g_strTremory.Start},
        {IDC_OUTPUT_LABEL, g_strTremory.OutputFile},
        {IDC_OPEN_PLAYER, g_strTremory.OpenInDefPlayer},
        {IDC_ADVANCED, g_strTremory.Advanced},
        {IDC_ADVANCED_GROUP, g_strTremory.Advanced},
        {IDC_COLOR_LABEL, g_strTremory.Color},
        {IDC_MODE_LABEL, g_strTremory.Mode},
        {IDC_FREQUENCY, g_strTremory.FreqDetec + QStringLiteral(" (Ctrl)")},
        {IDC_CROP, g_strTremory.Crop + QStringLiteral(" (Ctrl+Shift)")},
        {IDC_STABILISE, g_strTremory.Stabilization + QStringLiteral(" (Shift)")},
        {2225, g_strTremory.FreqDetecRes},
    };
    for (const auto& [id, text] : texts)
        SetDialogItemText(this, id, text);

    // The information icons: the style's information icon at half its size, each with its tip.
    const int iconSize = std::max(1, style()->pixelMetric(QStyle::PM_LargeIconSize) / 2);
    const QIcon info = style()->standardIcon(QStyle::SP_MessageBoxInformation);
    const std::pair<int, QString> tips[] = {{IDC_FREQUENCY_INFO, g_strTremory.FreqDetTooltip},
                                            {IDC_CROP_INFO, g_strTremory.CropTooltip},
                                            {IDC_STABILISE_INFO, g_strTremory.StabTooltip}};
    for (const auto& [id, tip] : tips) {
        auto* label = findChild<QLabel*>(QString::number(id));
        if (!label)
            continue;
        label->setPixmap(info.pixmap(iconSize, iconSize));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // The table of fixed width makes a long tip wrap. As the tip is rich text, its line breaks
        // have to be turned into tags by Html.
        label->setToolTip(QStringLiteral("<table width=\"400\"><tr><td>") + Html(tip) +
                          QStringLiteral("</td></tr></table>"));
        label->setToolTipDuration(10000);
    }

    // The play buttons show the play/pause icon and no text.
    for (CIconButton** button : {&m_pPlayInput, &m_pPlayOutput}) {
        // The loop runs over the addresses of the two members, so it can both store the new button
        // and tell which one it is at.
        const int id = button == &m_pPlayInput ? IDC_PLAY_INPUT : IDC_PLAY_OUTPUT;
        *button = ReplaceDialogControl(GetDlgItem(id), new CIconButton);
        (*button)->setText(QString());
        // Leaves 2 pixels above and below the icon, with 16 as the upper limit: a height of 18
        // gives 14, a height of 30 gives 16. A button of 4 pixels or less gets 16, so the size
        // stays positive.
        const int size = (*button)->height() > 4 ? std::min((*button)->height() - 4, 16) : 16;
        LoadIconResource(kPlayIcon, size, (*button)->iconPixmap);
        (*button)->iconWidth = (*button)->iconHeight = size;
    }

    m_pColor->clear();
    m_pColor->insertItem(0, g_strTremory.Grayscale);
    m_pColor->insertItem(1, g_strTremory.Colored);
    m_nGreyIndex = 0;
    m_nColourIndex = 1;
    m_pMode->clear();
    m_pMode->insertItem(0, g_strTremory.ModeDiff);
    m_pMode->insertItem(1, g_strTremory.ModeMax);
    m_nDiffIndex = 0;
    m_nMaxIndex = 1;
    // Needs the four index members set above, as SelectPreset chooses the list entries through
    // them. Preset 1 is greyscale with the difference mode.
    SelectPreset(1);

    ShowDetectedFrequencies(this, false, FrequencyResult{});
    // Has to be known before the input control is made, since the demo button is shown only when
    // this file exists.
    m_DemoPath = GetDemoPath();

    RECT sliderRect;
    GetDialogItemRect(this, IDC_SLIDER_PLACE, sliderRect);
    m_pSlider = new CTimeSlider;
    m_pSlider->Create(this, sliderRect, IDC_SLIDER);
    m_pSlider->setGeometry(sliderRect.ToQRect());
    // The slider's own disabled colour completes the five.
    m_pSlider->SetColors(Rgb(120, 120, 120), Rgb(0, 0, 0), Rgb(53, 53, 53), Rgb(120, 120, 120),
                         Rgb(160, 160, 160), Rgb(0xA0, 0xA0, 0xA0));
    // The slider exists before the input control does, hence the test inside the callback.
    m_pSlider->onSelection = [this] {
        if (m_pInput)
            m_pInput->SetSelection(m_pSlider->GetSelectionFrom(), m_pSlider->GetSelectionTo());
    };

    // The layout as the template made it. resizeEvent derives its margins from these rectangles,
    // so they must be taken before the window gets its real size below.
    m_InitClient = rect();
    m_InitInput = GetDlgItem(IDC_INPUT_VIDEO)->geometry();
    m_InitOutput = GetDlgItem(IDC_OUTPUT_VIDEO)->geometry();
    // If the input control throws, the output control is not created. The window still opens after
    // the message, which is why the other methods test both pointers before use.
    try {
        m_pInput = new CvShowCtrl;
        m_pInput->setParent(this);
        m_pInput->SetEmptyText(g_strTremory.InstructionDrag);
        m_pInput->SetHintTexts(g_strTremory.FreqDetModeInfo, g_strTremory.CropModeInfo,
                               g_strTremory.StabModeInfo);
        m_pInput->CreateControl(this, IDC_INPUT_VIDEO);
        m_pInput->SetDropHandler([this](const QStringList& paths) { OnDropFiles(paths); });
        m_pInput->SetButton(
            QFileInfo(m_DemoPath).isFile(), [this] { RunDemo(); }, g_strTremory.RunDemo);
        m_pInput->SetAreaBaseSize(30);
        m_pInput->SetShowInformation(true);
        m_pOutput = new CvShowCtrl;
        m_pOutput->setParent(this);
        m_pOutput->SetEmptyText(g_strTremory.Instruction);
        m_pOutput->CreateControl(this, IDC_OUTPUT_VIDEO);
    } catch (const OrvexException& e) {
        ShowMessageBox(this, e.GetText(), g_strCommon.Error, MB_OK | MB_ICONERROR);
    }

    UpdateControlStates();
    ShowAdvancedControls(m_pAdvanced->isChecked());
    // Installed on the application, so keys are seen whichever child has the focus. PostNcDestroy
    // takes the filter off again.
    qApp->installEventFilter(this);
    // Until this is set, resizeEvent leaves the layout alone. It must come before the resize
    // below, which brings the video controls to the real window size.
    m_bInitialised = true;

    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect available = screen->availableGeometry();
        // Four fifths of the usable screen: 1920 x 1040 gives 1536 x 832.
        const QSize size(int(available.width() * 0.8), int(available.height() * 0.8));
        resize(size);
        platform::ui::CentreInWorkArea(this);
    }
    return true;
}

void TremoryDlg::OnOK() {
    // Enter is the event filter's; the window has no OK button.
}

// Playback stops before the base class closes the window, and the owner's callback is told after
// that.
void TremoryDlg::OnCancel() {
    StopVideos();
    Dialog::OnCancel();
    if (onClose)
        onClose();
}

// Deletion is put off to the event loop, so handlers of this window that are still on the call
// stack can return first.
void TremoryDlg::PostNcDestroy() {
    qApp->removeEventFilter(this);
    deleteLater();
}

// The presets are 1 grey and difference, 2 colour and difference, 3 grey and maximum, 4 colour and
// maximum. Odd numbers are grey, and the first two use the difference mode. GetModeNumber is the
// inverse, so both must change together. Other numbers are ignored.
void TremoryDlg::SelectPreset(int preset) {
    if (preset < 1 || preset > 4 || !m_pColor || !m_pMode)
        return;
    m_pColor->setCurrentIndex(preset % 2 == 1 ? m_nGreyIndex : m_nColourIndex);
    m_pMode->setCurrentIndex(preset <= 2 ? m_nDiffIndex : m_nMaxIndex);
}

// Gives 0 when a list has no selection, as its index is then -1. RunCalculation refuses to run
// with 0.
int TremoryDlg::GetModeNumber() const {
    if (!m_pColor || !m_pMode)
        return 0;
    const int colour = m_pColor->currentIndex();
    const int mode = m_pMode->currentIndex();
    const bool grey = colour == m_nGreyIndex && colour >= 0;
    const bool rgb = colour == m_nColourIndex && colour >= 0;
    if (mode >= 0 && mode == m_nDiffIndex)
        return grey ? 1 : rgb ? 2 : 0;
    if (mode >= 0 && mode == m_nMaxIndex)
        return grey ? 3 : rgb ? 4 : 0;
    return 0;
}

void TremoryDlg::ShowAdvancedControls(bool show) {
    for (int id : kAdvancedIds)
        ShowDialogItem(this, id, show);
}

void TremoryDlg::StopVideos() {
    if (m_pInput)
        m_pInput->StopPlayback();
    if (m_pOutput)
        m_pOutput->StopPlayback();
}

// Tests the text of the edit, not the video that is loaded; the two can differ after the user has
// typed a path.
bool TremoryDlg::InputNamesFile() const {
    return m_pInputEdit && !m_pInputEdit->text().isEmpty() && QFileInfo(m_pInputEdit->text()).isFile();
}

// With the cursor at the end, a path too long for the edit shows its file name rather than its
// first folders.
void TremoryDlg::SetEditText(QLineEdit* edit, const QString& text) {
    edit->setText(text);
    edit->setCursorPosition(int(text.size()));
}

// Reads the edits and the disk at the moment of the call, so it has to run again after a path is
// set or the output is deleted or written. Any input text enables the output edit, the settings
// need an existing input file, and the playback of the result needs an existing output file.
void TremoryDlg::UpdateControlStates() {
    const bool anyInput = !m_pInputEdit->text().isEmpty();
    EnableDialogItem(this, IDC_OUTPUT, anyInput);
    EnableDialogItem(this, IDC_OUTPUT_BROWSE, anyInput);
    const bool input = InputNamesFile();
    for (int id : {IDC_START, IDC_STABILISE, IDC_COLOR_LABEL, IDC_COLOR, IDC_MODE_LABEL, IDC_MODE, IDC_SLIDER,
                   IDC_OUTPUT_LABEL, IDC_CROP, IDC_FREQUENCY, IDC_PLAY_INPUT})
        EnableDialogItem(this, id, input);
    const QString output = m_pOutputEdit->text();
    const bool outputThere = !output.isEmpty() && QFileInfo(output).isFile();
    EnableDialogItem(this, IDC_OPEN_PLAYER, outputThere);
    EnableDialogItem(this, IDC_PLAY_OUTPUT, outputThere);
}

// Puts a new input into the whole window: both edits, both video controls, the slider and the
// hidden result labels. A path that is no file leaves everything as it was, apart from the
// message.
void TremoryDlg::OpenInputVideo(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        ShowMessageBox(this, QStringLiteral("File ") + path + QStringLiteral(" not found."),
                       g_strCommon.Error, MB_OK | MB_ICONERROR);
        return;
    }
    SetEditText(m_pInputEdit, path);

    // The proposal lies beside the input and ends in mp4 whatever the input is: clip.mov becomes
    // clip_tm_out.mp4.
    QString folder, title, proposed;
    GetPathFolder(path, folder);
    GetPathFileTitle(path, title);
    JoinPath(folder, title + QStringLiteral("_tm_out.mp4"), proposed);
    SetEditText(m_pOutputEdit, proposed);
    m_pOutputEdit->setFocus();
    if (QFileInfo(proposed).isFile() && m_pOutput) {
        try {
            m_pOutput->SetSource(proposed);
        } catch (const OrvexException&) {
            // An earlier output that is no video stays unshown; Start offers to replace it.
        }
    }
    UpdateControlStates();

    // A failure is kept and reported at the very end, so the slider and the labels are brought up
    // to date before the message box opens.
    QString failure;
    bool failed = false;
    try {
        if (m_pInput)
            m_pInput->SetSource(path);
    } catch (const OrvexException& e) {
        failed = true;
        failure = e.GetText();
    }

    QString error;
    // A reader of its own supplies the frame count and rate for the slider. It is released at once
    // and does not touch the one the input control plays from.
    if (std::unique_ptr<IVideoReader> reader = CreateVideoReader(error);
        reader && reader->Open(path.toStdString(), 0) && reader->IsOpened()) {
        m_nFrameCount = int(reader->Get(kCapFrameCount));
        m_dFps = reader->Get(kCapFps);
        reader->Release();
        // Preselects the middle of the video, 64 frames or all of a shorter one. With 300 frames
        // the start is (300 - 64) / 2 = 118 and the end 181; with 40 frames the range is 0 to 39.
        const int n = std::min(m_nFrameCount, kMinDetectionFrames);
        const int start = (m_nFrameCount - n) / 2;
        m_pSlider->SetRange(m_dFps, m_nFrameCount, start, start + n - 1, kMinDetectionFrames);
    }
    WidenSelectionForDetection();
    ShowDetectedFrequencies(this, false, FrequencyResult{});
    // Passed on after the widening, so the control loops over the same frames that the slider
    // shows.
    if (m_pInput)
        m_pInput->SetSelection(m_pSlider->GetSelectionFrom(), m_pSlider->GetSelectionTo());

    if (!failed) {
        if (m_pInput)
            m_pInput->setFocus();
    } else {
        ShowMessageBox(this, g_strTremory.FailOpenFile + QStringLiteral(" ") + failure, g_strCommon.Error,
                       MB_OK | MB_ICONERROR);
    }
}

// Applies when the frequency box is ticked, the input control is in that mode and the video has at
// least 64 frames. A selection that is already long enough is kept.
void TremoryDlg::WidenSelectionForDetection() {
    if (!m_pFrequency->isChecked() || !m_pInput || !m_pInput->IsFrequencyMode() ||
        m_nFrameCount < kMinDetectionFrames)
        return;
    int start = m_pSlider->GetSelectionFrom();
    int end = m_pSlider->GetSelectionTo();
    const int length = end - start + 1;
    if (length >= kMinDetectionFrames)
        return;
    // The missing frames are shared between both ends, with an odd one going to the end. For 100
    // to 131, 32 are missing, 16 go to each side, and the selection becomes 84 to 147.
    const int missing = kMinDetectionFrames - length;
    start = std::max(0, start - missing / 2);
    end = std::min(m_nFrameCount - 1, end + (missing - missing / 2));
    m_pSlider->SetSelection(start, end);
}

// Takes a single file. The extension is compared in lower case, so MP4 is accepted like mp4, and a
// file without an extension is refused.
void TremoryDlg::OnDropFiles(const QStringList& paths) {
    if (paths.size() > 1) {
        ShowMessageBox(this, QStringLiteral("Pleas select only one file."), g_strCommon.Warning,
                       MB_OK | MB_ICONWARNING);
        return;
    }
    if (paths.isEmpty())
        return;
    QString extension;
    GetFileExtension(paths.first(), extension);
    extension = extension.toLower();
    if (!extension.isEmpty() && AcceptedExtensions().contains(extension)) {
        OpenInputVideo(paths.first());
        return;
    }
    ShowMessageBox(this, QStringLiteral("File type ") + extension + QStringLiteral(", not supported."),
                   g_strCommon.Warning, MB_OK | MB_ICONWARNING);
}

void TremoryDlg::OnBrowseInput() {
    StopVideos();
    QStringList paths;
    QStringList extensions = AcceptedExtensions();
    // Added to a copy, so the static list that the drop check uses stays as it is. A file chosen
    // through the dialog is not checked by its extension.
    extensions << QStringLiteral("*");
    if (ShowOpenFilesDialog(extensions, paths, nullptr) && !paths.isEmpty())
        OpenInputVideo(paths.first());
}

void TremoryDlg::OnChooseOutput() {
    StopVideos();
    QString drive, folder, title, extension;
    SplitPath(m_pInputEdit->text(), drive, folder, title, extension);
    // Strips the leading dot that a split path can leave, so .mp4 becomes mp4 for the save dialog.
    while (extension.startsWith(QLatin1Char('.')))
        extension.remove(0, 1);
    QString chosen;
    if (!ShowSaveFileDialog(this, title + QStringLiteral("_tm_out"), extension, chosen))
        return;
    // Compares with the video that is loaded. OnStart makes the same test with the text of the
    // input edit, which covers paths that were typed.
    if (m_pInput && IsSameFile(chosen, m_pInput->GetSourcePath())) {
        ShowMessageBox(this, QStringLiteral("The output file cannot be the same as the input file."),
                       g_strCommon.Warning, MB_OK | MB_ICONWARNING);
        return;
    }
    SetEditText(m_pOutputEdit, chosen);
    m_pOutputEdit->setFocus();
    UpdateControlStates();
    if (!m_pOutput)
        return;
    try {
        // A file that does not exist yet is passed as an empty path, which empties the output
        // control instead of leaving an earlier video in it.
        m_pOutput->SetSource(QFileInfo(chosen).isFile() ? chosen : QString());
    } catch (const OrvexException& e) {
        ShowMessageBox(this, g_strTremory.FailOpenFile + QStringLiteral(" ") + e.GetText(), g_strCommon.Error,
                       MB_OK | MB_ICONERROR);
    }
}

// Reached from the button in the input control and from Enter when the input edit names no file.
// Without the demo file it does nothing.
void TremoryDlg::RunDemo() {
    if (!QFileInfo(m_DemoPath).isFile())
        return;
    if (m_pInput)
        m_pInput->ShowButton(false);
    OpenInputVideo(m_DemoPath);
}

// Opens the file that the output control has loaded, which need not be the one named in the output
// edit.
void TremoryDlg::OnOpenInPlayer() {
    StopVideos();
    if (m_pOutput && QFileInfo(m_pOutput->GetSourcePath()).isFile())
        OpenWrittenFile(this, m_pOutput->GetSourcePath());
}

void TremoryDlg::OnPlayInput() {
    if (m_pInput)
        m_pInput->TogglePlayback();
}

void TremoryDlg::OnPlayOutput() {
    if (m_pOutput)
        m_pOutput->TogglePlayback();
}

void TremoryDlg::OnFrequencyCheck() {
    StopVideos();
    if (!m_pInput)
        return;
    // DetectionAreaSide is also the rule that DetectionArea uses, so the control and the detection
    // work from the same area size. The mode must be set before the call below, which checks it.
    m_pInput->SetFrequencyMode(m_pFrequency->isChecked(), DetectionAreaSide);
    WidenSelectionForDetection();
}

void TremoryDlg::OnCropCheck() {
    StopVideos();
    if (m_pInput)
        m_pInput->SetCropMode(m_pCrop->isChecked());
}

void TremoryDlg::OnStabiliseCheck() {
    StopVideos();
    if (m_pInput)
        m_pInput->SetStabilizationMode(m_pStabilise->isChecked());
}

// Hiding the options also resets them, so that no setting the user can't see takes part in the
// next calculation.
void TremoryDlg::OnAdvanced() {
    StopVideos();
    const bool on = m_pAdvanced->isChecked();
    ShowAdvancedControls(on);
    if (on)
        return;
    SelectPreset(1);
    // Qt sends no clicked signal for setChecked, so the modes of the input control are switched
    // off by their own calls below.
    m_pFrequency->setChecked(false);
    m_pCrop->setChecked(false);
    m_pStabilise->setChecked(false);
    if (!m_pInput)
        return;
    m_pInput->SetFrequencyMode(false, DetectionAreaSide);
    m_pInput->ClearCrop();
    m_pInput->SetCropMode(false);
    m_pInput->SetStabilizationMode(false);
}

// Handles two things for the whole window: Shift and Ctrl are also given to the input control,
// wherever the focus is, and Enter starts the calculation or the demo. All other events go on to
// the base class.
bool TremoryDlg::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !watched->isWidgetType())
        return Dialog::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);
    // Only the keys of this window, not those of a box or dialog over it.
    if (widget->window() != this || !isVisible())
        return Dialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // The copy sent to the input control passes through this filter again. The test against that
    // control lets it through there; without it the forwarding would repeat without end. Returning
    // false lets the focused widget have the key as well.
    if ((key->key() == Qt::Key_Shift || key->key() == Qt::Key_Control) && m_pInput && widget != m_pInput) {
        QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat());
        QApplication::sendEvent(m_pInput, &copy);
        return false;
    }
    if (type == QEvent::KeyPress && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        // Repeats of a held key are swallowed, so one long press starts one run.
        if (!key->isAutoRepeat()) {
            if (InputNamesFile())
                OnStart();
            else
                RunDemo();
        }
        // Enter goes no further, so a focused button does not react to it too.
        return true;
    }
    return Dialog::eventFilter(watched, event);
}

// Splits the width between the two videos, keeps the margins of the template, and lines up the
// slider and play buttons above them.
void TremoryDlg::resizeEvent(QResizeEvent* event) {
    Dialog::resizeEvent(event);
    if (!m_bInitialised || !m_pInput || !m_pOutput)
        return;
    const int cx = width();
    const int cy = height();
    // The left margin is used three times: at the left, between the videos and at the right. A
    // width of 1000 with a margin of 10 gives videos 485 wide, at 10 and at 505.
    const int m = m_InitInput.left();
    const int w = (cx - 3 * m) / 2;
    const int top = m_InitInput.top();
    // Keeps the distance below the videos. If they ended at 490 in a client area 500 high, they
    // now end 10 above the new lower edge.
    const int bottom = cy - (m_InitClient.height() - (m_InitInput.top() + m_InitInput.height()));
    m_pInput->setGeometry(m, top, w, bottom - top);
    m_pOutput->setGeometry(2 * m + w, top, w, bottom - top);
    // The controls have to be told after their geometry has changed, so that the frame is fitted
    // to the new size.
    m_pInput->RefitToWindow();
    m_pOutput->RefitToWindow();

    RECT place;
    GetDialogItemRect(this, IDC_SLIDER_PLACE, place);
    const QRect slider = place.ToQRect();
    const int placeBottom = slider.top() + slider.height();
    const QRect inVideo = m_pInput->geometry();
    const QRect outVideo = m_pOutput->geometry();
    // The button ends flush with the right edge of its video and with the lower edge of the
    // slider's place.
    if (m_pPlayInput)
        m_pPlayInput->move(inVideo.left() + inVideo.width() - m_pPlayInput->width(),
                           placeBottom - m_pPlayInput->height());
    // The vertical space between slider and videos also serves as the space between slider and
    // play button.
    const int gap = m_InitInput.top() - placeBottom;
    const int playLeft = m_pPlayInput ? m_pPlayInput->x() : inVideo.left() + inVideo.width();
    // The slider fills the room up to the play button. In a very narrow window the difference
    // turns negative, and the width is held at 0.
    m_pSlider->setGeometry(slider.left(), slider.top(), std::max(0, playLeft - gap - slider.left()),
                           slider.height());
    if (m_pPlayOutput)
        m_pPlayOutput->move(outVideo.left() + outVideo.width() - m_pPlayOutput->width(),
                            placeBottom - m_pPlayOutput->height());
}

// --- Start ---

void TremoryDlg::OnStart() {
    StopVideos();
    ShowDetectedFrequencies(this, false, FrequencyResult{});
    // A path may have been typed without being opened. Opening it here gives the slider its range
    // and the control its video before the settings are read.
    if (m_pInput && m_pInput->GetSourcePath().isEmpty())
        OpenInputVideo(m_pInputEdit->text());
    // Read after the opening above, because that can write both edits.
    const QString input = m_pInputEdit->text();
    const QString output = m_pOutputEdit->text();
    if (!m_pInput || !m_pOutput)
        return;

    // Replacing the output must never delete the video it is made from.
    if (!output.isEmpty() && IsSameFile(output, input)) {
        ShowMessageBox(this, QStringLiteral("The output file cannot be the same as the input file."),
                       g_strCommon.Warning, MB_OK | MB_ICONWARNING);
        return;
    }
    // A folder of that name also gets here. QFile::remove fails on it, and the run ends with the
    // message below.
    if (!output.isEmpty() && QFileInfo::exists(output)) {
        if (ShowMessageBox(this, g_strTremory.OutFileExistDel, g_strCommon.Warning,
                           MB_YESNO | MB_ICONWARNING) != IDYES)
            return;
        // The output control is emptied first, because its reader may hold the file open, and
        // Windows then refuses to delete it.
        if (!m_pOutput->GetSourcePath().isEmpty())
            m_pOutput->SetSource(QString());
        if (!QFile::remove(output) || QFileInfo::exists(output)) {
            ShowMessageBox(this, g_strTremory.DeleteFileFailed, g_strCommon.Error, MB_OK | MB_ICONERROR);
            return;
        }
    }
    // The old output is gone now, so the buttons for playing it are switched off.
    UpdateControlStates();
    RunCalculation();
}

// OnStart has made sure that both video controls exist, and this method relies on that. It
// corrects the modes that lack a mark, runs the action and shows the outcome. A return before the
// action leaves the corrections made so far in place.
void TremoryDlg::RunCalculation() {
    TremoryParams params;
    params.inputPath = m_pInputEdit->text().toStdString();
    params.outputPath = m_pOutputEdit->text().toStdString();
    params.firstFrame = m_pSlider->GetSelectionFrom();
    params.lastFrame = m_pSlider->GetSelectionTo();
    params.ffmpegPath = GetFfmpegExePath();
    params.stabilise = m_pInput->IsStabilizationMode();
    for (const QPoint& p : m_pInput->GetStabilizationPoints())
        params.stabPoints.emplace_back(p.x(), p.y());
    params.mode = GetModeNumber();

    params.detectFrequency = m_pInput->IsFrequencyMode();
    const QPoint point = m_pInput->GetFrequencyPoint();
    params.detectPoint = cv::Point(point.x(), point.y());
    // An unset point has no coordinate above 0. The user can go on without detection, or answer no
    // and set the point first.
    if (params.detectFrequency && point.x() <= 0 && point.y() <= 0) {
        if (ShowMessageBox(this, g_strTremory.NoFreqDetAreaSet, g_strCommon.Error,
                           MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        // Control, parameters and check box are switched off together, so the window shows what is
        // really calculated.
        m_pInput->SetFrequencyMode(false, DetectionAreaSide);
        params.detectFrequency = false;
        m_pFrequency->setChecked(false);
    }
    if (m_pInput->IsCropMode()) {
        // Crop mode without a drawn rectangle is switched off without a question, and the
        // rectangle in the parameters keeps its initial value.
        if (m_pInput->IsCropEmpty()) {
            m_pCrop->setChecked(false);
            m_pInput->ClearCrop();
            m_pInput->SetCropMode(false);
        } else {
            const RECT crop = m_pInput->GetCropRect();
            params.cropRect.left = crop.left;
            params.cropRect.top = crop.top;
            params.cropRect.right = crop.right;
            params.cropRect.bottom = crop.bottom;
        }
    }
    if (params.mode == 0) {
        ShowMessageBox(this, QStringLiteral("Undefined TM MODE!"), g_strCommon.Error, MB_OK | MB_ICONERROR);
        return;
    }
    // The flag was copied into the parameters earlier, so it has to be cleared there as well as in
    // the control and the box.
    if (params.stabPoints.empty() && m_pInput->IsStabilizationMode()) {
        m_pStabilise->setChecked(false);
        params.stabilise = false;
        m_pInput->SetStabilizationMode(false);
    }

    // Declared outside the block below because the progress box runs it by reference and its
    // results are read after that box is gone.
    CompTremoryAction action;
    action.params = params;
    bool cancelled = false;
    {
        ActionProgressDlg progress(
            g_strTremory.CalcTremory, g_strTremory.Completed, 100,
            [&action](IActionProgressObj* obj) { action.Run(obj); }, this);
        progress.DoModal();
        cancelled = progress.IsCancelled();
    }
    UpdateControlStates();
    // Tested before success, so a run the user stopped is reported as cancelled and not as an
    // error.
    if (cancelled) {
        ShowMessageBox(this, g_strTremory.CalcAbort, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
        return;
    }
    if (!action.succeeded) {
        ShowMessageBox(this, QString::fromStdString(action.errorText), g_strCommon.Error,
                       MB_OK | MB_ICONERROR);
        return;
    }
    // A detection without a result does not fail the run: the reason is shown, the labels stay
    // hidden as OnStart left them, and the finished video is still loaded.
    if (action.params.detectFrequency) {
        if (action.detectionStatus == kDetectionFound) {
            FrequencyResult result;
            result.mainFrequency = action.mainFrequency;
            result.possibleFrequencies = action.possibleFrequencies;
            result.detectionStatus = action.detectionStatus;
            ShowDetectedFrequencies(this, true, result);
        } else {
            QString reason;
            switch (action.detectionStatus) {
            case kDetectionLowFrameCount:
                reason = g_strTremory.LowFrameCount;
                break;
            case kDetectionPeakNotFound:
                reason = g_strTremory.PeakNotFound;
                break;
            case kDetectionLowResolution:
                reason = g_strTremory.LowRes;
                break;
            default:
                reason = QStringLiteral("Unknown error..");
                break;
            }
            ShowMessageBox(this, g_strCommon.Error + QStringLiteral(": ") + reason, g_strTremory.FreqDetec,
                           MB_OK | MB_ICONERROR);
        }
    }
    ShowMessageBox(this, g_strTremory.CalcTremoryDone, g_strTremory.Complete, MB_OK | MB_ICONINFORMATION);
    const QString output = m_pOutputEdit->text();
    // The path is checked again, as the edit may be empty or the file absent. Loading can throw,
    // and then playback is not started.
    if (QFileInfo(output).isFile()) {
        try {
            m_pOutput->SetSource(output);
            m_pOutput->update();
            m_pOutput->StartPlayback();
        } catch (const OrvexException& e) {
            ShowMessageBox(this, g_strTremory.FailOpenFile + QStringLiteral(" ") + e.GetText(),
                           g_strCommon.Error, MB_OK | MB_ICONERROR);
        }
    }
    // The new output file now exists, so the buttons to play and open it become available.
    UpdateControlStates();
}

} // namespace Tremory
