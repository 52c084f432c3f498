/*
 * Plays one record of a cell and shows its waveform with a moving marker. While the dialog opens,
 * the samples are read from the cell and go to both the preview and the player, so an index means
 * the same place in either. After that the player's state leads: the controls change it, a timer
 * reads its position for the text and the marker, and a posted message reports the end of
 * playback. Volume, speed and repeat outlive the dialog in globals, read when it opens and written
 * back when it is destroyed.
 */
#include "tools/gui/WavPlayerDlg.h"

#include "analyser/project/ProjectRecorder.h"
#include "controls/EditInput.h"
#include "core/FileUtils.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/PrivateTempDir.h"
#include "core/gui/FileDialogs.h"
#include "core/gui/PostedMessage.h"
#include "core/texts/StrCommon.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/PackedSamples.h"
#include "platform/ui/ScreenFit.h"
#include "tools/RecordAnalysis.h"
#include "tools/RecorderSamples.h"
#include "tools/ToolMessages.h"
#include "tools/gui/IconButtons.h"
#include "tools/gui/TimePreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QResizeEvent>
#include <QScreen>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

using namespace platform::ui;

namespace {

// Remembered for the life of the process, shared by every opening.
int g_rememberedVolume = 80;
// -1 means that no speed was chosen yet, and FillSpeedList then takes the step nearest to the
// player's own speed.
int g_rememberedSpeed = -1;
bool g_rememberedRepeat = false;

constexpr uintptr_t kPositionTimer = 1;
constexpr uint32_t kBoxError = 0x10;
constexpr uint32_t kBoxInfo = 0x40;

constexpr DialogItem kItems[] = {
    {WavPlayerDlg::IDC_PREVIEW, ControlKind::Static, 0, 7, 7, 411, 31, ""},
    {WavPlayerDlg::IDC_PLAY, ControlKind::PushButton, WS_VISIBLE | WS_TABSTOP, 7, 49, 50, 14, "Play/Stop"},
    {WavPlayerDlg::IDC_VOLUME, ControlKind::Slider, WS_VISIBLE | WS_TABSTOP, 342, 51, 78, 12, ""},
    {WavPlayerDlg::IDC_REPEAT, ControlKind::CheckBox, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 97, 51, 61,
     10, "Repeat"},
    {WavPlayerDlg::IDC_POSITION, ControlKind::Static, WS_VISIBLE | SS_RIGHT, 74, 41, 342, 8, "Static"},
    {WavPlayerDlg::IDC_VOLUME_TEXT, ControlKind::Static, WS_VISIBLE | SS_RIGHT, 315, 52, 26, 8, "#80%"},
    {WavPlayerDlg::IDC_SPEED, ControlKind::ComboBox, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 211, 50, 50,
     30, ""},
    {WavPlayerDlg::IDC_SPEED_LABEL, ControlKind::Static, WS_VISIBLE | SS_RIGHT, 161, 52, 46, 8, "Speed"},
    {WavPlayerDlg::IDC_SPEED_SPIN, ControlKind::Custom, WS_VISIBLE, 262, 49, 12, 15, ""},
    {WavPlayerDlg::IDC_SAVE, ControlKind::PushButton, WS_VISIBLE | WS_TABSTOP, 58, 49, 20, 14, ""},
};

const DialogTemplate kTemplate{"Player", WS_THICKFRAME, 425, 70, "MS Shell Dlg", 8, kItems};

int ErrorBox(const QString& text) {
    return ShowToolMessage(text, g_strCommon.Error, kBoxError);
}

} // namespace

CSpeedSpin::CSpeedSpin(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    up = new QToolButton(this);
    down = new QToolButton(this);
    up->setArrowType(Qt::UpArrow);
    down->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up, down}) {
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(b);
    }
    // The handler is looked up at the click, so onDelta may be set after construction; without one
    // the click does nothing.
    QObject::connect(up, &QToolButton::clicked, this, [this] {
        if (onDelta)
            onDelta(+1);
    });
    QObject::connect(down, &QToolButton::clicked, this, [this] {
        if (onDelta)
            onDelta(-1);
    });
}

WavPlayerDlg::WavPlayerDlg(CDataCell* cell, int32_t recordId, QWidget* parent)
    : Dialog(&kTemplate, parent), m_cell(cell), m_recordId(recordId) {
    // The dialog keeps the bare pointer and does not delete the cell, which has to live at least
    // until LoadSamples has run.
    if (cell == nullptr)
        throw std::invalid_argument("NULL reference");
    m_volume = std::clamp(g_rememberedVolume, 0, 100);
}

// Ends the sound also when the dialog is deleted without OnDestroy having run.
WavPlayerDlg::~WavPlayerDlg() {
    m_player.Stop();
}

// These repeat the initial values of the globals at the top; change both together.
void WavPlayerDlg::ForgetRememberedSettings() {
    g_rememberedVolume = 80;
    g_rememberedSpeed = -1;
    g_rememberedRepeat = false;
}

// The order matters. The preview, the play button and the spin must exist before ApplySpeed uses
// them, and the samples are loaded before the timer period is derived from their number. The
// slider gets its value before its signals are connected, so the set-up does not run
// OnVolumeChange.
bool WavPlayerDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    setWindowTitle(g_strCommon.Play);
    m_repeat = findChild<QCheckBox*>(QString::number(IDC_REPEAT));
    m_repeat->setText(g_strCommon.Repeat);
    QPixmap appIcon;
    if (LoadIconResource(821, 32, appIcon))
        setWindowIcon(QIcon(appIcon));

    m_save = ReplaceDialogControl(GetDlgItem(IDC_SAVE), new CIconButton);
    LoadIconResource(823, 24, m_save->iconPixmap);
    m_save->iconWidth = m_save->iconHeight = 24;
    m_play = ReplaceDialogControl(GetDlgItem(IDC_PLAY), new CIconTextButton);
    RefreshPlayButton();

    // The picture over the hidden placeholder; only it follows the dialog's width.
    QWidget* placeholder = GetDlgItem(IDC_PREVIEW);
    placeholder->hide();
    // The object name is the control's id as text. The placeholder gives it up so that a search by
    // that name finds the new preview instead.
    placeholder->setObjectName(QString());
    m_preview = new CTimePreview(this);
    m_preview->setObjectName(QString::number(IDC_PREVIEW));
    m_preview->setGeometry(placeholder->geometry());
    m_preview->lineColour = 0xA0B323;       // RGB(35,179,160)
    m_preview->backgroundColour = 0x151515; // RGB(21,21,21)
    m_preview->markerColour = 0xBE615C;     // RGB(92,97,190)
    m_preview->show();
    // resizeEvent keeps this gap. With a width of 640 and a right edge at 630 it is 10, and a
    // dialog widened to 800 puts the edge at 790.
    m_previewRightGap = width() - m_preview->geometry().right();

    m_repeat->setChecked(g_rememberedRepeat);
    m_player.SetRepeat(m_repeat->isChecked());
    m_player.SetNotifyWindow(this);

    m_position = findChild<QLabel*>(QString::number(IDC_POSITION));
    m_volumeText = findChild<QLabel*>(QString::number(IDC_VOLUME_TEXT));
    m_speed = findChild<QComboBox*>(QString::number(IDC_SPEED));
    m_spin = ReplaceDialogControl(GetDlgItem(IDC_SPEED_SPIN), new CSpeedSpin);
    m_spin->onDelta = [this](int delta) { OnSpeedSpin(delta); };

    LoadSamples();

    m_volumeSlider = findChild<QSlider*>(QString::number(IDC_VOLUME));
    m_volumeSlider->setRange(0, 100);
    m_volumeSlider->setTickInterval(10);
    m_volumeSlider->setTickPosition(QSlider::TicksBelow);
    m_volumeSlider->setValue(m_volume);
    m_player.SetVolume(float(m_volume) / 100.0f);
    ShowVolumeText();
    QObject::connect(m_volumeSlider, &QSlider::valueChanged, this, [this] { OnVolumeChange(); });
    QObject::connect(m_volumeSlider, &QSlider::sliderReleased, this, [this] { OnVolumeChange(); });
    QObject::connect(m_play, &QPushButton::clicked, this, [this] { OnPlayStop(); });
    QObject::connect(m_repeat, &QCheckBox::clicked, this, [this] { OnRepeat(); });
    QObject::connect(m_save, &QPushButton::clicked, this, [this] { OnSaveWav(); });
    QObject::connect(m_speed, &QComboBox::activated, this, [this] { OnSpeedChange(); });

    FillSpeedList();
    ApplySpeed();

    // Counted as two bytes a sample. A marker move repaints the whole waveform, so longer records
    // are refreshed less often: 74,999 samples give 25 ms, 75,000 give 100 ms and 100,000 give 200
    // ms.
    const size_t bytes = m_player.GetSamples().size() * 2;
    m_timerPeriod = bytes < 150000 ? 25 : bytes < 200000 ? 100 : 200;
    SetTimer(kPositionTimer, m_timerPeriod);
    UpdatePosition();
    // Centred over the owner, or on the screen without one.
    platform::ui::CentreInWorkArea(this, parentWidget() ? parentWidget()->window()->geometry() : QRect());
    return true;
}

void WavPlayerDlg::resizeEvent(QResizeEvent* event) {
    Dialog::resizeEvent(event);
    // Null until OnInitDialog has built the preview, and a resize can come before that.
    if (m_preview) {
        QRect r = m_preview->geometry();
        // A dialog narrower than the gap allows must not pull the right edge past the left one.
        r.setRight(std::max(r.left(), event->size().width() - m_previewRightGap));
        m_preview->setGeometry(r);
    }
}

bool WavPlayerDlg::LoadTimeRecord(std::vector<double>& samples, double& spacing) {
    auto* time = dynamic_cast<CDataCellTimeType*>(m_cell);
    if (time == nullptr) {
        ErrorBox(QStringLiteral("Cast error"));
        return false;
    }
    DynRecordHeader header;
    std::vector<DynSample> items;
    if (!time->ReadTimeRecord(m_recordId, header, items)) {
        ErrorBox(QStringLiteral("Failed read time data"));
        return false;
    }
    // The smaller count wins: 1000 items under a header that says 800 give 800 samples. A negative
    // ItemCount counts as 0, which yields an empty record and still succeeds.
    const size_t count = std::min(items.size(), size_t(std::max(0, header.ItemCount)));
    samples.resize(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = double(items[i].value);
    spacing = header.DataStep;
    return true;
}

// Writes the record out as a folder, opens that as a recorder project, lets the user pick among
// the enabled dynamic channels and reads the chosen one. On false the caller ignores both output
// arguments.
bool WavPlayerDlg::LoadRecorderRecord(std::vector<double>& samples, double& spacing) {
    // A private working folder, removed with everything in it on every way out.
    PrivateTempDir temp(QStringLiteral("orvex-wav-"));
    QString name;
    if (!temp.IsValid() || !WriteRecordFolder(m_cell, m_recordId, temp.Path(), name))
        return false;
    // Declared after temp and so destroyed before it: the record is gone by the time the folder is
    // removed, on the early returns too.
    k220::ProjectRecorder record;
    if (const int32_t code = record.Open(temp.Path(), name); code != 0) {
        ErrorBox(FormatString(u"Err opening record %s %s - code %d", temp.Path(), name, code));
        return false;
    }
    const k220::RecordChannelSetup& setup = record.header.channelSetup;
    std::vector<int> recorded;
    // Collects zero-based channel numbers in rising order; the count below relies on them being
    // channel numbers, not positions.
    for (uint32_t i = 0; i < uint32_t(k220::RecordGroupChannels); ++i)
        if (k220::IsDynamicChannelEnabled(setup, i))
            recorded.push_back(int(i));
    if (recorded.empty()) {
        ErrorBox(g_strCommon.PlayRecord_NoACChnnelsWereMeasured);
        return false;
    }
    int chosen = recorded.front();
    if (recorded.size() > 1) {
        QStringList choices;
        for (int c : recorded)
            choices << FormatString(u"%d", c + 1);
        // Asks again until the answer is one of the listed numbers; cancelling gives up the load.
        // Users see numbers from 1: with channels 0 and 2 recorded the choices are "1" and "3",
        // "3" selects channel 2, and "2" brings the question back.
        for (;;) {
            QString answer = choices.front();
            if (!PromptForChoice(this, g_strCommon.PlayRecord_SelectACChannel, choices, answer))
                return false;
            bool ok = false;
            const int number = answer.toInt(&ok);
            if (ok && std::find(recorded.begin(), recorded.end(), number - 1) != recorded.end()) {
                chosen = number - 1;
                break;
            }
        }
    }
    // A damaged header must not size anything: a block of 16 bytes or less, one larger than
    // the data file, or no sample rate loads nothing.
    const uint64_t blockSize = k220::DataBlockSize(setup);
    const uint64_t dataLength =
        uint64_t(std::max<qint64>(0, QFileInfo(temp.FilePath(name) + QStringLiteral("/data")).size()));
    if (blockSize <= kRecorderBlockHeaderSize || blockSize > dataLength ||
        setup.acquisition.sampleRate == 0) {
        ErrorBox(FormatString(u"Err reading record - code %d", -1));
        return false;
    }
    // The reader gets the position among the recorded channels, not the channel number: with 0, 2
    // and 5 recorded and 5 chosen, this is 2.
    const uint32_t channel =
        uint32_t(std::count_if(recorded.begin(), recorded.end(), [&](int c) { return c < chosen; }));
    if (const int32_t code = ReadRecorderChannel(record, dataLength, channel, uint32_t(recorded.size()),
                                                 blockSize - kRecorderBlockHeaderSize, samples);
        code != 0)
        ErrorBox(FormatString(u"Err reading record - code %d", code));
    record.Close();
    // Milliseconds between samples, the unit UpdatePosition expects: a rate of 8000 gives 0.125. A
    // zero rate was turned away above.
    spacing = 1000.0 / double(setup.acquisition.sampleRate);
    return true;
}

// When nothing could be loaded, or the cell is of neither kind, the dialog still opens, with an
// empty preview and no samples handed to the player.
void WavPlayerDlg::LoadSamples() {
    std::vector<double> samples;
    double spacing = 0;
    bool loaded = false;
    if (m_cell->IsTimeType())
        loaded = LoadTimeRecord(samples, spacing);
    else if (m_cell->IsRecord())
        loaded = LoadRecorderRecord(samples, spacing);
    if (!loaded)
        return;
    m_preview->SetSamples(samples.data(), int(samples.size()), spacing);
    m_player.Load(samples.data(), samples.size(), spacing);
}

// Returns the index into kSpeeds stored with the row, not the row itself; without a selection it
// is 0.
int WavPlayerDlg::SelectedSpeedIndex() const {
    const int row = m_speed ? m_speed->currentIndex() : -1;
    return row < 0 ? 0 : m_speed->itemData(row).toInt();
}

void WavPlayerDlg::FillSpeedList() {
    if (auto* label = findChild<QLabel*>(QString::number(IDC_SPEED_LABEL)))
        label->setText(g_strCommon.PlaySpeed);
    m_speed->clear();
    int nearest = 0;
    for (int i = 0; i < int(kSpeeds.size()); ++i) {
        m_speed->addItem(FormatDecimalTrimmed(kSpeeds[size_t(i)], 2, false) + QStringLiteral("x"), i);
        // The strict comparison keeps the lower step on a tie: a speed of 1.5 lies midway between
        // 1.0 and 2.0 and stays at index 3.
        if (std::fabs(kSpeeds[size_t(i)] - m_player.GetSpeed()) <
            std::fabs(kSpeeds[size_t(nearest)] - m_player.GetSpeed()))
            nearest = i;
    }
    // A remembered choice wins over the player's speed.
    if (g_rememberedSpeed >= 0 && g_rememberedSpeed <= 6)
        nearest = g_rememberedSpeed;
    SelectSpeed(nearest);
    m_spin->SetRange(0, 6);
    m_spin->SetPos(nearest);
}

// Setting the row from code does not emit activated, so this changes what is shown but not the
// sound. Callers follow it with ApplySpeed.
void WavPlayerDlg::SelectSpeed(int index) {
    m_speed->setCurrentIndex(m_speed->findData(index));
    m_spin->SetPos(index);
}

// The speed is changed on a stopped player, and playback resumes if it was running before. While
// the dialog opens nothing plays yet, so the call just hands over the initial speed.
void WavPlayerDlg::ApplySpeed() {
    const bool wasPlaying = m_player.IsPlaying();
    if (wasPlaying)
        m_player.Stop();
    const int index = SelectedSpeedIndex();
    if (index < 0 || index >= int(kSpeeds.size()))
        return;
    m_preview->MarkEnd();
    if (!m_player.SetSpeed(kSpeeds[size_t(index)])) {
        ShowToolMessage(g_strCommon.Wav_SpeedChangeFailed, QString(), 0);
        return;
    }
    if (wasPlaying && !m_player.Play())
        ShowToolMessage(g_strCommon.Wav_PlayFailed, QString(), 0);
    RefreshPlayButton();
}

void WavPlayerDlg::OnSpeedChange() {
    ApplySpeed();
}

// Just the sign of delta counts, and the steps wrap around: up from index 6 goes to 0, down from 0
// goes to 6.
void WavPlayerDlg::OnSpeedSpin(int delta) {
    int index = SelectedSpeedIndex() + (delta > 0 ? 1 : -1);
    if (index < 0)
        index = 6;
    else if (index > 6)
        index = 0;
    SelectSpeed(index);
    ApplySpeed();
}

void WavPlayerDlg::OnPlayStop() {
    if (m_player.IsPlaying())
        m_player.Stop();
    else if (!m_player.Play())
        m_soundRefusal.Tell(this, m_player.GetPlayError());
    // The face is taken from the player again, so a refused start leaves the button on Play.
    RefreshPlayButton();
}

// As with the speed, the player is stopped for the change and started again if it was playing.
void WavPlayerDlg::OnRepeat() {
    const bool wasPlaying = m_player.IsPlaying();
    if (wasPlaying)
        m_player.Stop();
    m_player.SetRepeat(m_repeat->isChecked());
    if (wasPlaying)
        m_player.Play();
    RefreshPlayButton();
}

// The face follows the player instead of a flag of its own, so code that starts or stops playback
// has to call this afterwards. OnPlaybackEnded does so when the sound runs out.
void WavPlayerDlg::RefreshPlayButton() {
    if (!m_play)
        return;
    const bool playing = m_player.IsPlaying();
    m_play->SetIconAndText(playing ? 820 : 819, playing ? g_strCommon.Stop : g_strCommon.Play, 0, 0, 6, 6);
}

void WavPlayerDlg::ShowVolumeText() {
    m_volumeText->setText(FormatIntGrouped(m_volume) + QStringLiteral("%"));
}

// The slider's percent becomes the player's factor: 80 is passed on as 0.8.
void WavPlayerDlg::OnVolumeChange() {
    m_volume = m_volumeSlider->value();
    m_player.SetVolume(float(m_volume) / 100.0f);
    ShowVolumeText();
}

void WavPlayerDlg::UpdatePosition() {
    if (!m_position)
        return;
    // A stopped player shows the plain length, and the marker stays where it was.
    if (!m_player.IsPlaying()) {
        m_position->setText(FormatString(u"%u ms", m_player.GetLengthMs()));
        return;
    }
    const uint32_t a = m_player.GetPositionMs(), b = m_player.GetLengthMs();
    m_position->setText(FormatString(g_strCommon.Wav_PositionFmt, a, b));
    const int n = m_preview->SampleCount();
    if (n <= 0 || m_preview->Spacing() <= 0)
        return;
    // The position is playing time; the speed turns it into record time and the spacing into a
    // sample index. 500 ms at speed 2 with 0.5 ms spacing is sample 2000, which among 4000 samples
    // on a width of 400 gives x 200.
    const double at = double(m_player.GetSpeed()) * a / m_preview->Spacing();
    // Limited while still a double, because converting a value beyond int's range is undefined.
    const int i = std::clamp(int(std::min(at, double(n - 1))), 0, n - 1);
    const int x = int(int64_t(i) * m_preview->width() / n);
    // Many ticks fall on the same pixel, and a repaint would draw the whole waveform for nothing.
    if (x != m_preview->marker) {
        m_preview->marker = x;
        m_preview->update();
    }
}

void WavPlayerDlg::OnTimer(uintptr_t id) {
    if (id == kPositionTimer)
        UpdatePosition();
}

void WavPlayerDlg::OnPlaybackEnded() {
    m_preview->MarkEnd();
    RefreshPlayButton();
}

// The end of playback comes as a posted event, so OnPlaybackEnded runs from this window's event
// loop, where touching widgets is allowed.
bool WavPlayerDlg::event(QEvent* event) {
    if (event->type() == PostedMessageEvent::EventType() &&
        static_cast<PostedMessageEvent*>(event)->message() == WM_WAVEPLAYER_DONE) {
        OnPlaybackEnded();
        return true;
    }
    return Dialog::event(event);
}

void WavPlayerDlg::OnSaveWav() {
    QString path;
    if (!ShowSaveFileDialog(this, QStringLiteral("time_sound"), QStringLiteral("wav"), path))
        return;
    if (m_player.SaveWav(path))
        ShowToolMessage(FormatString(u"%s\n%s", g_strCommon.MsgActionDone, path), g_strCommon.Info, kBoxInfo);
    else
        ShowToolMessage(g_strCommon.MsgActionFailed, g_strCommon.Error, kBoxError);
}

// Reads the controls before the base class tears the dialog down. The null checks cover a dialog
// whose OnInitDialog did not get as far as finding them; the volume then keeps its remembered
// value.
void WavPlayerDlg::OnDestroy() {
    g_rememberedRepeat = m_repeat && m_repeat->isChecked();
    if (m_volumeSlider)
        g_rememberedVolume = m_volumeSlider->value();
    const int row = m_speed ? m_speed->currentIndex() : -1;
    const int index = row < 0 ? 0 : m_speed->itemData(row).toInt();
    // Stored within 0 to 6, so the next opening finds a usable step and not the -1 of a new
    // process.
    g_rememberedSpeed = index < 0 || index > 6 ? 0 : index;
    KillTimer(kPositionTimer);
    m_player.Stop();
    Dialog::OnDestroy();
}
