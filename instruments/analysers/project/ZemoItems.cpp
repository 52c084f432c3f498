/*
 * Holds the tree nodes of an analyser project and answers whether a node has measured data and
 * where that data lies. The project readers create an item from a setup record and pass it to its
 * parent's AddChild, which owns it from then on. HasMeasuredData works from flags, file names or a
 * trial load and caches the answer for the GUI and worker threads. LoadDataBuffer opens the data
 * itself, or takes over the buffer of that trial load. Run-up items reuse all of this and redirect
 * the folder, the file number and the data record.
 */
#include "instruments/analysers/project/ZemoItems.h"

#include "analyser/AnalyserPaths.h"
#include "analyser/buffers/DataBuffer.h"
#include "analyser/buffers/DataBufferFactory.h"
#include "core/FileUtils.h"
#include "instruments/analysers/project/ZemoProjects.h"
#include "model/tree/TreePaths.h"
#include "platform/CodePage.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cstring>

namespace {

// One byte of the name field stays free for the terminating zero that GetName looks for.
constexpr int kNameBytes = static_cast<int>(k220::MeasSetupNameSize) - 1;
constexpr int32_t kDataTypeRecording = 25;

CZemo4ProInstrument* ZemoOf(const CInstrumentProject* project) {
    return project ? dynamic_cast<CZemo4ProInstrument*>(project->GetInstrument()) : nullptr;
}

} // namespace

QByteArray EncodeCutToBytes(uint32_t codePage, const QString& text, int maxBytes) {
    QByteArray bytes;
    if (!platform::EncodeCodePage(codePage, text, bytes))
        return {};
    if (bytes.size() <= maxBytes)
        return bytes;
    if (platform::ResolveCodePage(codePage) == CP_UTF8) {
        // bytes[cut] is the first byte that does not fit. If a three-byte character fills bytes 48
        // to 50 and maxBytes is 49, bytes[49] is a continuation byte, cut goes back to 48 and the
        // whole character is dropped.
        qsizetype cut = maxBytes;
        // Back off over continuation bytes to the start of the character that did not fit.
        while (cut > 0 && (static_cast<uint8_t>(bytes[cut]) & 0xC0) == 0x80)
            --cut;
        return bytes.left(cut);
    }
    // Other code pages: whole characters from the end until the rest fits.
    QString shorter = text;
    // A byte of a multi-byte code page does not show by itself whether it starts a character, so
    // the text is shortened and encoded again. A surrogate pair goes as one.
    while (!shorter.isEmpty()) {
        shorter.chop(shorter.size() >= 2 && shorter.back().isLowSurrogate() ? 2 : 1);
        QByteArray candidate;
        platform::EncodeCodePage(codePage, shorter, candidate);
        if (candidate.size() <= maxBytes)
            return candidate;
    }
    return {};
}

// The constructor sets the parent link and the depth but does not enter the item in the parent's
// list; the caller must still call AddChild. The parent has to exist first, as the depth is taken
// from it once.
CZemo4RouteItem::CZemo4RouteItem(const k220::MeasSetup& record, I_TreeItem* parent, CInstrumentProject* project,
                                 int32_t role)
    : m_setup(record), m_parent(parent), m_depth(parent ? parent->GetAuxIntA() + 1 : 0), m_project(project),
      m_role(role), m_script(std::make_unique<ZemoRouteScriptData>()) {
    // The item keeps no link to where its record came from: the readers close their project as
    // soon as the items are built.
    m_setup.owner = nullptr;
}

CZemo4RouteItem::CZemo4RouteItem(k220::MeasSetup&& record, I_TreeItem* parent, CInstrumentProject* project,
                                 int32_t role)
    : m_setup(std::move(record)), m_parent(parent), m_depth(parent ? parent->GetAuxIntA() + 1 : 0),
      m_project(project), m_role(role), m_script(std::make_unique<ZemoRouteScriptData>()) {
    m_setup.owner = nullptr;
}

CZemo4RouteItem::CZemo4RouteItem(const QString& name, I_TreeItem* parent, CInstrumentProject* project, int32_t role)
    : m_parent(parent), m_depth(parent ? parent->GetAuxIntA() + 1 : 0), m_project(project), m_role(role),
      m_script(std::make_unique<ZemoRouteScriptData>()) {
    // Must come before SetName, which writes the code page and the name into the initialised
    // record.
    k220::InitMeasSetup(m_setup);
    SetName(name);
}

// Defined here because the header only forward-declares DataBuffer, and destroying m_probed needs
// the complete type.
CZemo4RouteItem::~CZemo4RouteItem() = default;

QString CZemo4RouteItem::GetName() const {
    // The search is bounded by the field, so a name that fills it without a zero is read at full
    // length.
    const char* end = static_cast<const char*>(std::memchr(m_setup.name, 0, sizeof m_setup.name));
    const qsizetype length = end ? end - m_setup.name : qsizetype(sizeof m_setup.name);
    QString text;
    if (!platform::DecodeCodePage(m_setup.codePage, QByteArrayView(m_setup.name, length), text))
        return {};
    return text;
}

void CZemo4RouteItem::SetName(const QString& name) {
    CZemo4ProInstrument* zemo = ZemoOf(m_project);
    const uint32_t codePage = zemo ? static_cast<uint32_t>(zemo->GetFileCodePage()) : CP_UTF8;
    // Stored with the bytes, because GetName decodes them with this code page. A text that cannot
    // be encoded leaves an empty name.
    m_setup.codePage = codePage;
    const QByteArray bytes = EncodeCutToBytes(codePage, name, kNameBytes);
    std::memset(m_setup.name, 0, sizeof m_setup.name);
    std::memcpy(m_setup.name, bytes.constData(), static_cast<size_t>(bytes.size()));
}

void CZemo4RouteItem::SetInputChannel(uint8_t channel) {
    if (m_setup.body.kind == k220::Measurement) {
        k220::SetSetupInputChannel(m_setup.body.measurement.params, channel);
        return;
    }
    for (const auto& child : m_children)
        child->SetInputChannel(channel);
}

I_TreeItem* CZemo4RouteItem::GetChild(uint64_t index) const {
    return index < m_children.size() ? m_children[index].get() : nullptr;
}

bool CZemo4RouteItem::RemoveChild(I_TreeItem* item) {
    const auto found = std::find_if(m_children.begin(), m_children.end(),
                                    [item](const std::unique_ptr<CZemo4RouteItem>& child) { return child.get() == item; });
    if (found == m_children.end())
        return false;
    // Frees the child with everything below it; the caller's pointer is invalid afterwards.
    m_children.erase(found);
    return true;
}

void CZemo4RouteItem::AddChild(CZemo4RouteItem* child, bool sortOnly) {
    std::unique_ptr<CZemo4RouteItem> owned(child);
    m_hasData = false;
    m_hasDataKnown = false;
    auto at = m_children.begin();
    // A linked child goes by tree position and falls back to the sort id where two positions
    // cannot be compared. Equal sort ids differ: among siblings 10, 20, 20, 30 a new 20 goes
    // before the first 20 in the fallback, but before 30 in the plain sort below, which keeps the
    // order of arrival.
    if (!sortOnly && child->GetLink() && !m_children.empty()) {
        for (; at != m_children.end(); ++at) {
            int order = 0;
            if (CompareTreePositions(at->get(), child, order)) {
                if (order > 0)
                    break;
            } else if ((*at)->GetSortId() >= child->GetSortId()) {
                break;
            }
        }
    } else {
        at = std::find_if(m_children.begin(), m_children.end(), [child](const std::unique_ptr<CZemo4RouteItem>& c) {
            return c->GetSortId() > child->GetSortId();
        });
    }
    m_children.insert(at, std::move(owned));
}

void CZemo4RouteItem::SetBearings(const std::vector<BearingRec>& bearings) {
    constexpr uint32_t kInputSide = 0x10000000u;
    // A bearing with id 5 is stored under 5, or under 0x10000005 when Fixed is 1, so both sides
    // can hold the same id. Ids must stay below bit 28.
    for (const BearingRec& bearing : bearings)
        m_script->bearings[static_cast<uint32_t>(bearing.Id) | (bearing.Fixed == 1 ? kInputSide : 0u)] = bearing;
}

bool CZemo4RouteItem::GetProjectFolder(QString& path) const {
    auto* project = dynamic_cast<IZemo4Project*>(m_project);
    return project && project->GetProjectFolder(path);
}

bool CZemo4RouteItem::GetItemDataFolder(QString& path) const {
    QString folder;
    if (!GetProjectFolder(folder))
        return false;
    // The path is filled in even when the folder does not exist, and left untouched without a
    // project folder.
    path = DataFolderIn(folder);
    return PathExists(path);
}

QString CZemo4RouteItem::DataFolderIn(const QString& projectFolder) const {
    return projectFolder + QStringLiteral("/Data");
}

bool CZemo4RouteItem::HasMeasuredData() {
    if (m_hasDataKnown.load(std::memory_order_acquire))
        return m_hasData.load(std::memory_order_relaxed);
    if (m_setup.body.kind != k220::Measurement) {
        // Not cached while false: a child may get data later.
        for (const auto& child : m_children) {
            if (child->HasMeasuredData()) {
                m_hasData.store(true, std::memory_order_relaxed);
                m_hasDataKnown.store(true, std::memory_order_release);
                return true;
            }
        }
        return false;
    }
    // Not cached, so the question is asked again once the project has left the new state.
    if (!m_project || m_project->GetStatus() == PROJECT_STATUS_NEW)
        return false;
    bool has = false;
    const uint8_t flags = m_setup.body.measurement.measOption;
    if (m_setup.body.measurement.params.DataType() == kDataTypeRecording) {
        QString folder;
        std::vector<QString> recordings;
        has = GetProjectFolder(folder) &&
              ListSubfolders(k220::RecordsFolderPath(folder, static_cast<int32_t>(GetDataFileNumber())),
                             recordings) &&
              !recordings.empty();
    } else if ((flags & 3) == 3) {
        // Both low flag bits set count as measured without a look at the drive.
        has = true;
    } else if (flags & 1) {
        // Number 12 gives Data_00012.bin. The setting decides whether the drive is asked for this
        // file or the project for its name.
        const QString fileName = QString::asprintf("Data_%05d.bin", static_cast<int>(GetDataFileNumber()));
        if (g_UserGlobalSettings.TakeRouteFixFlags()) {
            QString dataFolder;
            GetItemDataFolder(dataFolder);
            has = !dataFolder.isEmpty() && FileExists(dataFolder + u'/' + fileName);
        } else {
            auto* project = dynamic_cast<IZemo4Project*>(m_project);
            has = project && project->HasDataFileName(fileName);
        }
    } else {
        std::unique_ptr<k220::DataBuffer> buffer(LoadDataBuffer());
        has = buffer && buffer->RecordCount() > 0;
        // Kept only for the thread that switched KeepProbedBuffer on. An answer that is already
        // cached loads nothing, so LoadDataBuffer then reads the file itself.
        if (has && m_probeThread.load() == std::this_thread::get_id())
            m_probed = std::move(buffer);
    }
    // Known only once the answer is in: another thread asking meanwhile finds out for itself.
    m_hasData.store(has, std::memory_order_relaxed);
    // The release store comes after the value and pairs with the acquire load at the top: a thread
    // that sees "known" also sees the right answer.
    m_hasDataKnown.store(true, std::memory_order_release);
    return has;
}

void CZemo4RouteItem::KeepProbedBuffer(bool on) {
    m_probeThread = on ? std::this_thread::get_id() : std::thread::id();
    if (!on)
        m_probed.reset();
}

k220::DataBuffer* CZemo4RouteItem::LoadDataBuffer() const {
    // The kept buffer is handed over once; the next call loads the file again.
    if (m_probed && m_probeThread.load() == std::this_thread::get_id())
        return m_probed.release();
    if (m_setup.body.kind != k220::Measurement)
        return nullptr;
    QString projectFolder;
    if (!GetProjectFolder(projectFolder))
        return nullptr;
    const QString dataFolder = DataFolderIn(projectFolder);
    // DataSetup, not m_setup, describes the data, so a run-up item opens its buffer by its second
    // record. The unique_ptr frees the buffer on the failing returns.
    std::unique_ptr<k220::DataBuffer> buffer(k220::CreateDataBufferForSetup(&DataSetup(), nullptr));
    if (!buffer || !buffer->Open(dataFolder, projectFolder, true))
        return nullptr;
    // A data file that opened proves its folder; without one, a folder gone (the drive pulled)
    // gives no buffer, a folder there an empty one.
    if (buffer->stream.fd < 0 && !PathExists(dataFolder))
        return nullptr;
    return buffer.release();
}

CZemo4RunupItem::CZemo4RunupItem(const k220::MeasSetup& record, I_TreeItem* parent, CInstrumentProject* project,
                                 const QString& subFolder, const k220::MeasSetup& second)
    : CZemo4RouteItem(record, parent, project, ZEMO_ITEM_READ), m_second(second), m_subFolder(subFolder) {
    // The second record is a copy as well and is detached in the same way as the first.
    m_second.owner = nullptr;
}

CZemo4RunupItem::~CZemo4RunupItem() = default;

QString CZemo4RunupItem::DataFolderIn(const QString& projectFolder) const {
    return projectFolder + u'/' + m_subFolder + QStringLiteral("/Data");
}
