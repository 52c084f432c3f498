/*
 * Holds report templates as a tree of groups and picture points and converts them to and from
 * JSON. Files and texts both end in FromJson, which fills the root and lets ReadItems descend;
 * ToJson and WriteItems go the other way. The file path of a template also decides how its image
 * path is resolved, so loading sets it after parsing and saving changes it only once the file is
 * written. Save picks a name that no other given template uses.
 */
#include "model/tree/MachineReport.h"

#include "core/FileUtils.h"
#include "core/JsonUtils.h"
#include "core/ProgramFolders.h"
#include "core/StringUtils.h"
#include "core/texts/StrDb.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <exception>

namespace {

struct FlagInfo {
    const char* key;
    const QString* text;
};

// The row number is the index into m_Flags, so the order here must match the code that uses the
// indexes, and the keys are what saved files contain. Out-of-range flags are clamped to the first
// or last row. Rows point to the texts, so FlagText returns the text current at the call.
const FlagInfo& FlagInfoOf(int flag) {
    static const FlagInfo kFlags[MachineReport::kFlagCount] = {
        {"TVelRMS", &g_strDb.Subtype_ISO_RMS},     {"TKEY_VelP", &g_strDb.Subtype_ISO_0P},
        {"TAccRMS", &g_strDb.Subtype_BEARING_RMS}, {"TAccP", &g_strDb.Subtype_BEARING_0P},
        {"TDemodRMS", &g_strDb.Subtype_DEMOD_RMS}, {"TDemodPeak", &g_strDb.Subtype_DEMOD_0P},
        {"TDispRMS", &g_strDb.Subtype_DISP_RMS},   {"TDisp0P", &g_strDb.Subtype_DISP_0P},
        {"DispPP", &g_strDb.Subtype_DISP_PP},      {"Temp", &g_strDb.Subtype_TEMPER},
    };
    return kFlags[std::clamp(flag, 0, MachineReport::kFlagCount - 1)];
}

QString StringMember(const Json::Value& value, const char* key) {
    // On a const value the lookup yields JSON null for a missing key and inserts nothing.
    const Json::Value& member = value[key];
    return member.isString() ? QString::fromStdString(member.asString()) : QString();
}

// 0 stands for no id, and the writers leave the member out in that case.
int32_t IdMember(const Json::Value& value) {
    const Json::Value& member = value["OrvexId"];
    return member.isNumeric() ? member.asInt() : 0;
}

// Throws Json::LogicError for members whose type does not convert (a text for a number).
void ReadItems(const Json::Value& value, MachineReport::Item& parent) {
    const Json::Value& items = value["Items"];
    if (!items.isArray())
        return;
    for (const Json::Value& element : items) {
        auto item = std::make_unique<MachineReport::Item>();
        item->m_Name = StringMember(element, "Name");
        item->m_X = element.get("X", -1.0).asDouble();
        item->m_Y = element.get("Y", -1.0).asDouble();
        // Whether an item is a point follows from its coordinates alone: both must be above -1.
        // With X 0.4 and no Y, Y becomes -1 and the item is a group.
        item->m_bPoint = item->m_X > -1.0 && item->m_Y > -1.0 ? 1 : 0;
        item->m_bEnabled = element.get("Enabled", true).asBool() ? 1 : 0;
        item->m_DbId = IdMember(element);
        for (int flag = 0; flag < MachineReport::kFlagCount; ++flag)
            item->m_Flags[flag] = element.get(MachineReport::FlagKey(flag), true).asBool() ? 1 : 0;
        // Only groups have children; "Items" inside a point is ignored.
        if (!item->IsPoint())
            ReadItems(element, *item);
        parent.m_Children.push_back(std::move(item));
    }
}

// Groups are written without X and Y, which is what makes ReadItems see them as groups again. An
// empty parent gets no "Items" member.
void WriteItems(const MachineReport::Item& parent, Json::Value& out) {
    if (parent.m_Children.empty())
        return;
    Json::Value& items = out["Items"] = Json::Value(Json::arrayValue);
    for (const auto& child : parent.m_Children) {
        Json::Value object(Json::objectValue);
        object["Name"] = child->m_Name.toStdString();
        if (child->m_DbId != 0)
            object["OrvexId"] = child->m_DbId;
        if (child->IsPoint()) {
            object["X"] = child->m_X;
            object["Y"] = child->m_Y;
            // Written as 1 or 0; asBool reads numbers as well as booleans.
            object["Enabled"] = child->m_bEnabled ? 1 : 0;
            for (int flag = 0; flag < MachineReport::kFlagCount; ++flag)
                object[MachineReport::FlagKey(flag)] = child->m_Flags[flag] ? 1 : 0;
        } else {
            WriteItems(*child, object);
        }
        items.append(std::move(object));
    }
}

} // namespace

const char* MachineReport::FlagKey(int flag) {
    return FlagInfoOf(flag).key;
}

QString MachineReport::FlagText(int flag) {
    return *FlagInfoOf(flag).text;
}

// --- Items ---

MachineReport::Item::Item() {
    // A new item starts with all flags on, the same default ReadItems uses for missing keys.
    m_Flags.fill(1);
}

MachineReport::Item::~Item() = default;

int MachineReport::Item::FlagSum() const {
    int sum = 0;
    for (int32_t flag : m_Flags)
        sum += flag;
    return sum;
}

// Goes depth first in the order of the children. The pointers are borrowed from the tree and die
// with their item, for instance after RemovePoint.
void MachineReport::Item::CollectPoints(std::vector<Item*>& out) const {
    for (const auto& child : m_Children) {
        if (child->IsPoint())
            out.push_back(child.get());
        else
            child->CollectPoints(out);
    }
}

std::vector<MachineReport::Item*> MachineReport::Item::CollectPoints() const {
    std::vector<Item*> points;
    CollectPoints(points);
    return points;
}

// A group counts when some point below it is enabled, so an empty group gives false.
bool MachineReport::Item::HasEnabledPoint() const {
    if (IsPoint())
        return m_bEnabled != 0;
    return std::any_of(m_Children.begin(), m_Children.end(),
                       [](const auto& child) { return child->HasEnabledPoint(); });
}

// Looks for the address among the children, then deeper, and stops at the first hit. The item is
// destroyed with its subtree, so the caller's pointer is dead after true.
bool MachineReport::Item::RemovePoint(const Item* point) {
    if (!point)
        return false;
    const auto found = std::find_if(m_Children.begin(), m_Children.end(),
                                    [point](const auto& child) { return child.get() == point; });
    if (found != m_Children.end()) {
        m_Children.erase(found);
        return true;
    }
    return std::any_of(m_Children.begin(), m_Children.end(),
                       [point](const auto& child) { return child->RemovePoint(point); });
}

// The returned pointer stays valid when more children are added, because the vector moves only the
// owning pointers, not the items.
MachineReport::Item* MachineReport::Item::AddChild(std::unique_ptr<Item> child) {
    m_Children.push_back(std::move(child));
    return m_Children.back().get();
}

// --- Templates ---

MachineReport::MachineReport() {
    m_Root.m_bPoint = 0;
}

MachineReport::~MachineReport() = default;

std::unique_ptr<MachineReport> MachineReport::LoadFromFile(const QString& path) {
    try {
        Json::Value value;
        if (!ReadJsonFile(path, value))
            return nullptr;
        auto report = FromJson(value);
        // Set only now, so that GetImagePath can resolve a relative image against the folder of
        // this file.
        report->m_FilePath = path;
        return report;
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::unique_ptr<MachineReport> MachineReport::FromJsonText(const QString& text) {
    Json::Value value;
    if (!JsonParseText(text, &value))
        return nullptr;
    try {
        return FromJson(value);
    } catch (const std::exception&) {
        return nullptr;
    }
}

// JSON that is no object gives an empty template, not null. A member of the wrong type throws, and
// LoadFromFile and FromJsonText turn that into null.
std::unique_ptr<MachineReport> MachineReport::FromJson(const Json::Value& value) {
    auto report = std::make_unique<MachineReport>();
    if (!value.isObject())
        return report;
    report->m_Company = StringMember(value, "Company");
    report->m_Customer = StringMember(value, "Customer");
    report->m_Root.m_Name = StringMember(value, "Name");
    report->m_Image = StringMember(value, "Image");
    report->m_Root.m_bPoint = 0;
    report->m_Root.m_DbId = IdMember(value);
    ReadItems(value, report->m_Root);
    return report;
}

Json::Value MachineReport::ToJson() const {
    Json::Value value(Json::objectValue);
    value["Name"] = m_Root.m_Name.toStdString();
    // Writes the resolved path rather than m_Image as stored.
    value["Image"] = GetImagePath().toStdString();
    value["Customer"] = m_Customer.toStdString();
    value["Company"] = m_Company.toStdString();
    if (m_Root.m_DbId != 0)
        value["OrvexId"] = m_Root.m_DbId;
    WriteItems(m_Root, value);
    return value;
}

QString MachineReport::ToJsonText() const {
    return JsonValueToStyledText(ToJson());
}

// An image that exists as given wins; otherwise it is joined to the template's folder. For the
// file /r/pump.json, a missing "a.jpg" becomes "/r/a.jpg".
QString MachineReport::GetImagePath() const {
    if (m_FilePath.isEmpty())
        return m_Image;
    const QFileInfo image(m_Image);
    if (!m_Image.isEmpty() && image.exists() && !image.isDir())
        return m_Image;
    const QString folder = QFileInfo(m_FilePath).path();
    // For a bare file name QFileInfo gives "." as the path, not an empty one, so the search for a
    // slash is what catches it.
    if (folder.isEmpty() || m_FilePath.indexOf(u'/') < 0)
        return m_Image;
    // An absolute Image stays itself: joining it to the folder would name nothing.
    return QDir(folder).filePath(m_Image);
}

// --- Files ---

QString MachineReport::FileBaseOf(const QString& name) {
    return MakeValidFileName(name, false, false, false);
}

// The picture lies beside its template under the same name: "Pump.JSON" gives "Pump.jpg".
QString MachineReport::PicturePathOf(const QString& jsonPath) {
    QString path = jsonPath;
    if (path.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive))
        path.chop(5);
    return path + QStringLiteral(".jpg");
}

QString MachineReport::SavePathAmong(const std::vector<const MachineReport*>& others) const {
    const QString stem = GetMachineReportsFolder() + u'/' + FileBaseOf(GetName());
    // Compares with the paths of the given templates only, not with the files on disk, so callers
    // need to pass each template whose file must be kept.
    const auto taken = [&](const QString& path) {
        return std::any_of(others.begin(), others.end(), [&](const MachineReport* other) {
            return other && other != this && !other->m_FilePath.isEmpty() &&
                   QDir::cleanPath(other->m_FilePath) == QDir::cleanPath(path);
        });
    };
    // The first name has no number: "Pump.json", then "Pump_2.json", "Pump_3.json".
    const auto candidate = [&](int n) {
        return n < 2 ? stem + QStringLiteral(".json") : QStringLiteral("%1_%2.json").arg(stem).arg(n);
    };
    // The template's own file, when it is one of the names this one may take, is kept.
    const QString own = QDir::cleanPath(m_FilePath);
    // The others can hold at most one name each, so the names worth trying are bounded by their
    // count. A template at "Pump_2.json" stays there even when "Pump.json" has become free.
    const int limit = int(others.size()) + 2;
    for (int n = 1; !m_FilePath.isEmpty() && n <= limit; ++n) {
        if (QDir::cleanPath(candidate(n)) == own && !taken(own))
            return candidate(n);
    }
    int n = 1;
    // Ends because a finite number of others cannot take all the candidates.
    while (taken(candidate(n)))
        ++n;
    return candidate(n);
}

bool MachineReport::Save(const std::vector<const MachineReport*>& others, const PictureCopy& copyPicture) {
    const QString jsonPath = SavePathAmong(others);
    const QString picturePath = PicturePathOf(jsonPath);
    // Must be read before m_Image is overwritten below, or the copy would have the target as its
    // source.
    const QString source = GetImagePath();
    if (copyPicture && !source.isEmpty())
        copyPicture(source, picturePath);
    // Set before ToJson so that the file names the new picture; m_FilePath follows only after a
    // successful write.
    m_Image = picturePath;
    if (!WriteJsonFile(jsonPath, ToJson()))
        return false;
    m_FilePath = jsonPath;
    return true;
}

std::vector<std::unique_ptr<MachineReport>> ListMachineTemplates() {
    std::vector<std::unique_ptr<MachineReport>> reports;
    const QString folder = GetMachineReportsFolder();
    std::vector<QString> names;
    ListFilesInFolder(folder, QStringLiteral("*.json"), names);
    for (const QString& name : names) {
        // Files that cannot be loaded are left out, so the result may be shorter than the list of
        // names.
        if (auto report = MachineReport::LoadFromFile(folder + u'/' + name))
            reports.push_back(std::move(report));
    }
    return reports;
}
