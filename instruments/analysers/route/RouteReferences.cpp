/*
 * Writes the reference readings that travel with a route. WriteRouteReferences takes the route's
 * choice and walks the item tree from the root; a measurement is resolved to its data cell, and
 * the static or the spectrum writer turns that cell's data into one record. Both writers end in
 * WriteRecord, which puts the record into the shared container or into a file of its own. A result
 * of 0 climbs through the recursion and stops the walk, while 1 also covers measurements with
 * nothing to send. When the settings ask for the container it is tried first, and the single files
 * are the second way.
 */
#include "instruments/analysers/route/RouteReferences.h"

#include "analyser/DefinitionValues.h"
#include "analyser/MeasDefinition.h"
#include "analyser/MeasSetup.h"
#include "analyser/project/Reference.h"
#include "core/FileUtils.h"
#include "core/I_InfoWnd.h"
#include "core/k220/Stream.h"
#include "database/DbList.h"
#include "database/I_Db.h"
#include "instruments/analysers/project/ZemoProjects.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/PackedSamples.h"
#include "model/cells/RefSpec.h"
#include "model/tree/MeasValue.h"
#include "platform/WinTime.h"
#include "settings/UserGlobalSettings.h"

#include <QFile>

#include <cfloat>
#include <memory>

namespace {

constexpr int32_t kReferNone = 1;
constexpr int32_t kReferLast = 2;
constexpr int32_t kReferValue = 3;
constexpr int32_t kDataTypeCepstrum = 47;

// The record goes into the container under the id, or is the whole content of the file; a
// file that could not be written is named in unwritten.
template <class Write>
int32_t WriteRecord(uint32_t id, const QString& path, k220::ReferenceFile* container, QString* unwritten,
                    Write write) {
    if (container) {
        // A failure in the container names no file in unwritten; WriteRouteReferences then falls
        // back to single files.
        k220::Stream* stream = nullptr;
        return container->Add(id, stream) && stream && write(*stream) ? 1 : 0;
    }
    k220::StreamFileBuffered file;
    const bool written = file.OpenWrite(path) && write(file);
    // Close stands first in the condition so that it also runs after a failed write. Its result
    // counts too, because buffered bytes may reach the disk only here.
    if (file.Close() && written)
        return 1;
    if (unwritten)
        *unwritten = path;
    return 0;
}

// Goes depth first and spreads the progress range from..to over the subtree. A measurement ends
// the descent: its own children are not visited.
int32_t WriteReferences(CZemo4RouteItem* item, int32_t choice, const QString& folder,
                        k220::ReferenceFile* container, I_InfoWnd* progress, double from, double to,
                        QString* unwritten) {
    if (choice == kReferNone)
        return 1;
    const k220::MeasSetup& setup = item->Setup();
    if (setup.body.kind == k220::Measurement) {
        if (progress)
            progress->SetInfoValue(from);
        CDataCell* cell = FindEntryCell(item, setup);
        // A measurement without a cell has nothing to send and must not stop the walk, so it
        // counts as done.
        if (!cell)
            return 1;
        // Measurement 42 gets ref/Ref_00042.bin. The container walk passes an empty folder, which
        // does no harm because WriteRecord ignores the path when it has a container.
        const QString path = QString::asprintf("%s/ref/Ref_%05d.bin", folder.toUtf8().constData(),
                                               static_cast<int>(setup.number));
        if (cell->IsStatic())
            return WriteStaticReference(cell, choice, setup, path, container, unwritten);
        // Cepstrum cells fall through to the 1 below and get no reference, like cells that are
        // neither static nor spectra.
        if (cell->IsSpecType() && cell->GetDataType() != kDataTypeCepstrum)
            return WriteSpectrumReference(cell, choice, setup, path, container, unwritten);
        return 1;
    }
    const uint64_t count = item->GetChildCount();
    // Four children sharing 0 to 100 get 25 each, however large their subtrees are. The check on
    // count avoids a division by zero for an empty item.
    const double share = count ? (to - from) / static_cast<double>(count) : 0.0;
    for (uint64_t i = 0; i < count; ++i) {
        if (!WriteReferences(item->ChildItem(i), choice, folder, container, progress, from, from + share,
                             unwritten))
            return 0;
        from += share;
    }
    return 1;
}

} // namespace

// A linked cell wins without a look at the hash. The cast gives null both for no link and for a
// link to something other than a data cell, and then the setup's hash and tree id decide.
CDataCell* FindEntryCell(const CZemo4RouteItem* item, const k220::MeasSetup& setup) {
    if (auto* linked = dynamic_cast<CDataCell*>(item->GetLink()))
        return linked;
    CDbList* list = GetProgramDbList();
    I_Db* db = list ? list->FindByNameHash(setup.databaseHash) : nullptr;
    return db ? db->FindCell(setup.treeItemId) : nullptr;
}

int32_t WriteStaticReference(CDataCell* cell, int32_t choice, const k220::MeasSetup& setup,
                             const QString& path, k220::ReferenceFile* container, QString* unwritten) {
    MeasValue value{};
    if (choice == kReferLast) {
        auto* values = dynamic_cast<IReportStaticDataIf*>(cell);
        std::vector<MeasValue> stored;
        // Values that cannot be read are a failure, but a readable, empty list counts as done.
        if (!values || !values->GetReportValues(stored))
            return 0;
        if (stored.empty())
            return 1;
        value = stored.back();
    } else if (choice == kReferValue) {
        std::vector<MeasValue> references;
        // Only the first reference is looked at, and it must carry flag 7; otherwise there is
        // nothing to send.
        if (!cell->LoadRefValues(references) || references.empty() || !GetMeasValueFlag7(references.front()))
            return 1;
        value = references.front();
    } else {
        return 1;
    }
    const k220::MeasParams& params = setup.body.measurement.params;
    double factor = 1.0;
    double offset = 0.0;
    k220::PhysicalUnit unit;
    // Without a unit in the definition the value goes out as stored, with factor 1 and offset 0.
    // With one, a cell unit that does not convert is a failure; a factor of 1000 and offset 0
    // would turn 0.0025 into 2.5.
    if (k220::GetDefinitionUnit(params, unit) && !k220::GetUnitConversion(cell->GetUnit(), unit, factor, offset))
        return 0;
    const double converted = value.value1 * factor + offset;
    const FILETIME time = platform::TicksToFileTime(value.time);
    return WriteRecord(setup.number, path, container, unwritten, [&](k220::Stream& stream) {
        return k220::WriteReferenceValue(stream, converted, time, value.speed, &params);
    });
}

// Both branches fill source, sourceSpacing, time and speed; the shared part below then maps the
// spectrum onto the line grid of the measurement.
int32_t WriteSpectrumReference(CDataCell* cell, int32_t choice, const k220::MeasSetup& setup,
                               const QString& path, k220::ReferenceFile* container, QString* unwritten) {
    const k220::MeasParams& params = setup.body.measurement.params;
    std::vector<double> source;
    double sourceSpacing = 0.0;
    uint64_t time = 0;
    double speed = DBL_MAX;
    if (choice == kReferLast) {
        auto* dynamic = dynamic_cast<CDataCellDynamic*>(cell);
        if (!dynamic)
            return 0;
        std::unique_ptr<DynRecordIndexEntry[]> entries;
        uint64_t count = 0;
        if (!dynamic->GetRecordIndex(entries, count, nullptr, 0, 0))
            return 0;
        if (count == 0)
            return 1;
        DynRecordHeader header;
        std::vector<DynSample> samples;
        k220::PhysicalUnit unit;
        double factor = 1.0;
        double offset = 0.0;
        // The last index entry is the reading that is sent. Unlike for a static value, a
        // definition without a unit is a failure here.
        if (!dynamic->LoadDynRecord(entries[count - 1].Id, header, samples) ||
            !k220::GetDefinitionUnit(params, unit) || !k220::GetUnitConversion(cell->GetUnit(), unit, factor, offset))
            return 0;
        for (const DynSample& sample : samples)
            source.push_back(sample.value * factor + offset);
        sourceSpacing = header.DataStep;
        time = header.Time;
        speed = header.Speed;
    } else {
        std::unique_ptr<RefSpec> reference;
        if (!cell->LoadRefSpec(reference) || !reference || reference->lines.GetCount() == 0)
            return 1;
        std::vector<float> values, lower, upper;
        float largest = 0.0f;
        // If this gives no values, source stays empty and the check further down returns 0. The
        // lower and upper curves are not sent.
        if (reference->GetToleranceBands(cell->GetUnit(), cell->GetViewUnit(false), values, lower, upper, largest))
            source.assign(values.begin(), values.end());
        sourceSpacing = reference->StepHz;
        time = reference->Time;
        speed = reference->SpeedHz;
    }
    int32_t lines = 0;
    k220::GetSetupLines(params, lines);
    const double spacing = k220::GetAbscissaStepOf(params).first;
    // Must stay ahead of the resampling, which divides by sourceSpacing and needs at least one
    // source value.
    if (source.empty() || sourceSpacing <= 0.0 || lines <= 0)
        return 0;
    // The writers want a value for every line of the measurement; beyond the source they are 0.
    const size_t wanted = std::max<size_t>(static_cast<size_t>(lines) + 1, k220::ReferenceValueCount(params));
    std::vector<double> resampled(wanted, 0.0);
    for (size_t i = 0; i <= static_cast<size_t>(lines); ++i) {
        const size_t index = static_cast<size_t>(static_cast<double>(i) * spacing / sourceSpacing);
        if (index >= source.size())
            break;
        resampled[i] = source[index];
    }
    const FILETIME stamp = platform::TicksToFileTime(time);
    return WriteRecord(setup.number, path, container, unwritten, [&](k220::Stream& stream) {
        // The two targets differ in number format: floats in the container, doubles in a single
        // file.
        return container ? k220::WriteReferenceSpectrumFloats(stream, resampled, stamp, speed, &params)
                         : k220::WriteReferenceSpectrumDoubles(stream, resampled, stamp, speed, &params);
    });
}

int32_t WriteRouteReferences(CZemo4InstrumentRoute* route, const QString& folder, I_InfoWnd* progress,
                             double fromPercent, double toPercent, QString* unwritten) {
    const int32_t choice = route->referenceKind;
    CZemo4RouteItem* root = route->GetRootItem();
    if (choice == kReferNone || !root)
        return 1;
    if (g_UserGlobalSettings.RouteRefVer == 1) {
        const QString path = folder + QStringLiteral("/references");
        k220::ReferenceFile container;
        if (container.Create(path) &&
            WriteReferences(root, choice, QString(), &container, progress, fromPercent, toPercent, nullptr) &&
            container.Finish())
            return 1;
        // A container that could not be made is no reason to send no references: the
        // single files are tried, and their writing tells whether the drive takes them.
        container.Close();
        // The container is closed before this because Windows does not normally delete a file that
        // is still open. The second walk starts again at fromPercent.
        QFile::remove(path);
    }
    CreateFolderForEveryone(folder + QStringLiteral("/ref"));
    // A walk stopped by a reference that cannot be made still sends the route; only a file
    // that the drive did not take fails it.
    QString failed;
    // The result is ignored on purpose: failed is filled by WriteRecord alone, so it separates a
    // file that was not written from a reference that could not be made.
    WriteReferences(root, choice, folder, nullptr, progress, fromPercent, toPercent, &failed);
    if (failed.isEmpty())
        return 1;
    if (unwritten)
        *unwritten = failed;
    return 0;
}
