// The cell family: which class and branch each type code makes, what every leaf answers, and
// the cells the factories build new, from rows and as empty clones.
#include "core/CodeTexts.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <typeindex>
#include <vector>

namespace {

using Predicate = bool (CDataCell::*)() const;

// Holding the query as a member function pointer lets one loop put every question to any cell. A
// code missing from trueFor is expected to answer false, so leaving one out is as much a statement
// as listing it; a new type code has to be added to each set it belongs to.
struct NamedPredicate {
    const char* name;
    Predicate query;
    std::set<int32_t> trueFor;
};

// The predicates with the codes that answer true; the bracketed codes of the type table are
// the ones left out (44 and 45 are neither envelope nor Vornic, 42 not Smax, 43 not DC ...).
const std::vector<NamedPredicate>& Predicates() {
    // The sets overlap: 8 is dynamic, a spectrum and an envelope at once. IsStatic, IsDynamic and
    // IsBinType, however, split the codes 1 to 50 between them without overlap, and only 16 is in
    // none of the three. A new code should keep that split, since the branch column of the family
    // table follows it.
    static const std::vector<NamedPredicate> list = {
        {"IsStatic", &CDataCell::IsStatic, {1, 2, 3, 4, 5, 6, 11, 14, 17, 18, 20, 24, 28, 33, 34, 46, 48}},
        {"IsSingleValue", &CDataCell::IsSingleValue, {1, 2, 3, 4, 5, 6, 11, 20, 24, 33, 34, 46, 48}},
        {"IsDynamic", &CDataCell::IsDynamic, {7,  8,  9,  10, 12, 13, 15, 22, 23, 26, 27, 29, 30, 35,
                                              36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 47, 49, 50}},
        {"IsSpecType", &CDataCell::IsSpecType, {7, 8, 29, 36, 37, 38, 45, 47, 49, 50}},
        {"IsTimeType", &CDataCell::IsTimeType, {9, 10, 15, 44}},
        {"IsOrbit", &CDataCell::IsOrbit, {12}},
        {"IsOrderType", &CDataCell::IsOrderType, {13, 39}},
        {"IsFilteredOrbit", &CDataCell::IsFilteredOrbit, {27}},
        {"IsAPS", &CDataCell::IsAPS, {14}},
        {"IsSMAX", &CDataCell::IsSMAX, {5}},
        {"IsSMAXComplex", &CDataCell::IsSMAXComplex, {34}},
        {"IsVornic", &CDataCell::IsVornic, {15}},
        {"IsSpeed", &CDataCell::IsSpeed, {6, 41}},
        {"IsDC", &CDataCell::IsDC, {4}},
        {"IsRecord", &CDataCell::IsRecord, {16}},
        {"IsCenterLine", &CDataCell::IsCenterLine, {17}},
        {"IsPhaseShift", &CDataCell::IsPhaseShift, {18}},
        {"IsEnvelope", &CDataCell::IsEnvelope, {2, 8, 10, 37, 40}},
        {"IsDelvan", &CDataCell::IsDelvan, {23}},
        {"IsBinType", &CDataCell::IsBinType, {19, 21, 25, 31, 32}},
        {"IsImage", &CDataCell::IsImage, {19}},
        {"IsThermalImage", &CDataCell::IsThermalImage, {31}},
        {"IsBalancing", &CDataCell::IsBalancing, {21}},
        {"IsText", &CDataCell::IsText, {25}},
        {"IsUltrasound", &CDataCell::IsUltrasound, {26}},
        {"IsEccentricity", &CDataCell::IsEccentricity, {28}},
        {"IsOctaveSpec", &CDataCell::IsOctaveSpec, {30}},
        {"IsBinaryInput", &CDataCell::IsBinaryInput, {20}},
        {"IsDensityBranch", &CDataCell::IsDensityBranch, {35, 40, 41, 42, 43}},
        {"IsDensity", &CDataCell::IsDensity, {35, 40, 41, 42, 43}},
        {"IsFreqResponse", &CDataCell::IsFreqResponse, {22}},
        {"CanDescribeMeasurement", &CDataCell::CanDescribeMeasurement, {1, 2, 4, 6, 14, 48}},
    };
    return list;
}

// The nearest named branch of a cell.
const char* BranchOf(CDataCell* cell) {
    // A dynamic_cast succeeds for every base class of the object, so the order of the questions
    // decides the answer. A narrower branch has to come before one it derives from; with Dynamic
    // at the top, every cell of a branch below it would be reported as plain "Dynamic".
    if (dynamic_cast<CDataCellImgType*>(cell))
        return "ImgType";
    if (dynamic_cast<CDataCellBinType*>(cell))
        return "BinType";
    if (dynamic_cast<CDataCellSpecType*>(cell))
        return "SpecType";
    if (dynamic_cast<CDataCellTimeType*>(cell))
        return "TimeType";
    if (dynamic_cast<CDataCellOrderType*>(cell))
        return "OrderType";
    if (dynamic_cast<CDataCellDensity*>(cell))
        return "Density";
    if (dynamic_cast<CDataCellDynamic*>(cell))
        return "Dynamic";
    if (dynamic_cast<CDataCellCloudStatic*>(cell))
        return "CloudStatic";
    if (dynamic_cast<CDataCellStatic*>(cell))
        return "Static";
    // Reached when no branch matches, as with the record cell of code 16, whose row expects this
    // text.
    return "CDataCell";
}

// One expected leaf per row. The class is kept as a type_index because a type_info cannot be
// copied into a vector; type_index has no default constructor, so each row must name its class.
// The two texts are compared as UTF-8.
struct FamilyRow {
    int32_t code;
    std::type_index cls;
    const char* branch;
    int32_t recordSize;
    const char* name;
    const char* shortName;
};

// Gives the identity of exactly T. Compared with the typeid of a living cell it fails for a
// derived class too, which is stricter than a dynamic_cast.
template <class T> std::type_index Cls() {
    return std::type_index(typeid(T));
}

const std::vector<FamilyRow>& Family() {
    // The density rows repeat the record size of the value they are built on: 35 has the 76 of
    // code 1, 40 the 68 of 2, 41 the 61 of 6, 42 the 72 of 5 and 43 the 48 of 4. Changing one size
    // of such a pair means looking at the other. The MinMax rows do not follow this: 36 has 56
    // while the spectrum of code 7 has 68.
    static const std::vector<FamilyRow> rows = {
        {1, Cls<CDataCellWideband>(), "CloudStatic", 76, "Overall", "Ovr"},
        {2, Cls<CDataCellEnvWideband>(), "CloudStatic", 68, "Demod-Overall", "Dmd-Ovr"},
        {3, Cls<CDataCellManual>(), "Static", 40, "Manual", "Man"},
        {4, Cls<CDataCellDC>(), "CloudStatic", 48, "DC", "DC"},
        {5, Cls<CDataCellSMAX>(), "Static", 72, "Smax", "Smax"},
        {6, Cls<CDataCellSpeed>(), "CloudStatic", 61, "Speed", "Speed"},
        {7, Cls<CDataCellSpec>(), "SpecType", 68, "Spectrum", "Spec"},
        {8, Cls<CDataCellEnvSpec>(), "SpecType", 72, "Demod-Spectrum", "Dmd-Spec"},
        {9, Cls<CDataCellTime>(), "TimeType", 68, "Time", "Time"},
        {10, Cls<CDataCellEnvTime>(), "TimeType", 52, "Demod-Time", "Dmd-Time"},
        {11, Cls<CDataCellSpeedProc>(), "Static", 48, "Speed Proc", "Speed Proc"},
        {12, Cls<CDataCellOrbit>(), "Dynamic", 68, "Orbit", "Orbit"},
        {13, Cls<CDataCellOrder>(), "OrderType", 60, "Orders", "Ord"},
        {14, Cls<CDataCellAPS>(), "CloudStatic", 64, "Amplitude+Phase", "A+P"},
        {15, Cls<CDataCellVornic>(), "TimeType", 56, "Vornic", "Vornic"},
        {16, Cls<CDataCellRecord>(), "CDataCell", 16, "Record", "Rec"},
        {17, Cls<CDataCellCL>(), "Static", 52, "Center Line", "CL"},
        {18, Cls<CDataCellPhaseShift>(), "Static", 32, "Phase Shift", "PShift"},
        {19, Cls<CDataCellImg>(), "ImgType", 1, "Image", "Img"},
        {20, Cls<CDataCellBinInput>(), "Static", 4, "Binary Input", "BInput"},
        {21, Cls<CDataCellBalancing>(), "BinType", 4, "Balancing", "Bal"},
        {22, Cls<CDataCellFResp>(), "Dynamic", 36, "FRF", "FRF"},
        {23, Cls<CDataCellDelvan>(), "Dynamic", 20, "Delvan", "Delvan"},
        {24, Cls<CDataCellIRTemp>(), "Static", 1, "IRTemperature", "IRTemp"},
        {25, Cls<CDataCellTxt>(), "BinType", 4, "Txt", "Txt"},
        {26, Cls<CDataCellUltrasound>(), "Dynamic", 1, "Ultrasound", "US"},
        {27, Cls<CDataCellFO>(), "Dynamic", 60, "Filtered Orbit", "FO"},
        {28, Cls<CDataCellEccentricity_DA>(), "Static", 8, "Eccentricity", "Ecc"},
        {29, Cls<CDataCellOrderSpec>(), "SpecType", 60, "Order Spectrum", "OrdSpec"},
        {30, Cls<CDataCellOctaveSpec>(), "Dynamic", 60, "Octave Spectrum", "OctSpec"},
        {31, Cls<CDataCellIRImg>(), "BinType", 1, "IRImage", "IRImg"},
        {32, Cls<CDataCellFile>(), "BinType", 1, "File", "File"},
        {33, Cls<CDataCellSoundLevel>(), "Static", 52, "Sound Level", "SndLvl"},
        {34, Cls<CDataCellSMAX_Complex>(), "Static", 72, "Complex Smax", "Cplx Smax"},
        {35, Cls<CDataCellDensity_WB>(), "Density", 76, "Density Overall", "Dens Ovr"},
        {36, Cls<CDataCellMinMax_Spec>(), "SpecType", 56, "MinMax Spectrum", "MMSpec"},
        {37, Cls<CDataCellMinMax_EnvSpec>(), "SpecType", 60, "MinMax Demod Spectrum", "MMDSpec"},
        {38, Cls<CDataCellMinMax_OrderSpec>(), "SpecType", 52, "MinMax Order Spectrum", "MMOSpec"},
        {39, Cls<CDataCellMinMax_Order>(), "OrderType", 52, "MinMax Orders", "MMOrd"},
        {40, Cls<CDataCellDensity_EnvWB>(), "Density", 68, "Density Demod-Overall", "Dens DmdOvr"},
        {41, Cls<CDataCellDensity_Speed>(), "Density", 61, "Density Speed", "Dens Spd"},
        {42, Cls<CDataCellDensity_SMAX>(), "Density", 72, "Density Smax", "Dens Smax"},
        {43, Cls<CDataCellDensity_DC>(), "Density", 48, "Density DC", "Dens DC"},
        {44, Cls<CDataCellEnvVornicTime>(), "TimeType", 52, "Vornic Demod Time", "VornicDTime"},
        {45, Cls<CDataCellEnvVornicSpec>(), "SpecType", 68, "Vornic Demod Spectrum", "VornicDSpec"},
        {46, Cls<CDataCellEccentricity_Ostrel>(), "Static", 4, "Eccentricity_Ostrel", "Ecc_Ostrel"},
        {47, Cls<CDataCellCepstrum>(), "SpecType", 68, "Cepstrum", "Ceps"},
        {48, Cls<CDataCellVFDBearing>(), "CloudStatic", 56, "VFD Bearing", "VFDB"},
        {49, Cls<CDataCellSpec_VFD>(), "SpecType", 68, "VFDBearing_Spec", "VFDBS"},
        {50, Cls<CDataCellFullSpec>(), "SpecType", 76, "Full Spectrum", "Full Spec"},
    };
    return rows;
}

// Codes left out are expected to support online use. These are the binary kinds without the text
// cell (25), together with the record (16) and the cepstrum (47).
const std::set<int32_t> kNotOnline = {16, 19, 21, 31, 32, 47};
// Code 24 is not listed, because it does have a unit; it is the one type whose unit is present and
// still not editable, so the test names it separately.
const std::set<int32_t> kWithoutUnit = {16, 18, 19, 20, 21, 22, 23, 25, 26, 31, 32};

// Asks in both directions: a code in the set must answer true and any other code false. The checks
// do not stop at the first failure, and the trace adds the predicate's name, so one run shows all
// wrong answers of a cell.
void ExpectPredicates(CDataCell* cell, int32_t code) {
    for (const NamedPredicate& p : Predicates()) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ((cell->*p.query)(), p.trueFor.count(code) == 1);
    }
}

// Only these four fields are set; the rest keep what a new CellRec has. The id is derived from the
// code, so code 7 gives 47 and even -3 gives a positive 37. The sort id of 3000 is chosen apart
// from the 2200 that the clone test expects, so a copied value would show.
CellRec RowOfType(int32_t code) {
    CellRec row;
    row.ID = 40 + code;
    row.Name = QStringLiteral("Cell %1").arg(code);
    row.DataType = code;
    row.SortId = 3000;
    return row;
}

} // namespace

TEST(CellFamily, EveryCodeMakesItsLeafWithItsAnswers) {
    // The loop below can only check rows that exist. Without this count a lost row would pass
    // unnoticed.
    ASSERT_EQ(Family().size(), 50u);
    for (const FamilyRow& r : Family()) {
        SCOPED_TRACE(r.code);
        std::unique_ptr<CDataCell> made(CreateNewDataCell(r.code, nullptr, nullptr));
        std::unique_ptr<CDataCell> fromRow(CreateDataCellFromRow(nullptr, RowOfType(r.code)));
        // Both ways of building, new and from a stored row, must end in the same leaf with the
        // same answers. The list holds plain pointers; the two unique_ptrs above stay the owners.
        for (CDataCell* cell : {made.get(), fromRow.get()}) {
            // Has to come before the typeid below, which throws std::bad_typeid when a null
            // pointer to a polymorphic class is dereferenced in it.
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(std::type_index(typeid(*cell)), r.cls);
            EXPECT_STREQ(BranchOf(cell), r.branch);
            EXPECT_EQ(cell->GetDataType(), r.code);
            EXPECT_EQ(cell->GetItemKind(), TREE_ITEM_DATA_CELL);
            ExpectPredicates(cell, r.code);
            EXPECT_EQ(cell->SupportsOnline(), kNotOnline.count(r.code) == 0);
            // Every type with a unit may have it edited, except the infrared temperature.
            EXPECT_EQ(cell->IsUnitEditable(), kWithoutUnit.count(r.code) == 0 && r.code != 24);
            // AsDynamic and IsDynamic must agree, so that code which asked the one may use the
            // other without a further null check.
            EXPECT_EQ(cell->AsDynamic() != nullptr, cell->IsDynamic());
        }
        EXPECT_EQ(GetMeasParamRecordSize(r.code), r.recordSize);
        EXPECT_EQ(GetDataTypeText(r.code), QString::fromUtf8(r.name));
        EXPECT_EQ(GetDataTypeShortText(r.code), QString::fromUtf8(r.shortName));
        // Static leaves and the ultrasound cell report through the static interface.
        EXPECT_EQ(dynamic_cast<IReportStaticDataIf*>(made.get()) != nullptr,
                  made->IsStatic() || r.code == 26);
    }
}

TEST(CellFamily, CodesOutsideTheTableMakeNoCell) {
    // 0 and 51 are the direct neighbours of the valid range. The row is filled in as for a valid
    // code, so the type code alone is the reason for the null result.
    for (int32_t code : {0, -1, 51, -3}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(CreateNewDataCell(code, nullptr, nullptr), nullptr);
        EXPECT_EQ(CreateDataCellFromRow(nullptr, RowOfType(code)), nullptr);
    }
}

TEST(CellFamily, TheBaseAndTheBranchesAnswerNoTypeAndOnlyTheirOwnKind) {
    struct Case {
        const char* name;
        std::function<CDataCell*()> make;
        std::set<std::string> trueKinds;
    };
    // Each entry makes a new cell of a branch class itself, not of a leaf. The names in the set
    // must be spelled as in Predicates(), since they are matched as text. A branch answers for its
    // group but not for a leaf: Density says IsDensityBranch but not IsDensity, and ImgType says
    // IsBinType but not IsImage.
    const std::vector<Case> cases = {
        {"CDataCell", [] { return new CDataCell(nullptr, nullptr); }, {}},
        {"Static", [] { return new CDataCellStatic(nullptr, nullptr); }, {"IsStatic"}},
        {"CloudStatic", [] { return new CDataCellCloudStatic(nullptr, nullptr); }, {"IsStatic"}},
        {"Dynamic", [] { return new CDataCellDynamic(nullptr, nullptr); }, {"IsDynamic"}},
        {"SpecType", [] { return new CDataCellSpecType(nullptr, nullptr); }, {"IsDynamic", "IsSpecType"}},
        {"TimeType", [] { return new CDataCellTimeType(nullptr, nullptr); }, {"IsDynamic", "IsTimeType"}},
        {"OrderType", [] { return new CDataCellOrderType(nullptr, nullptr); }, {"IsDynamic", "IsOrderType"}},
        {"Density", [] { return new CDataCellDensity(nullptr, nullptr); }, {"IsDynamic", "IsDensityBranch"}},
        {"BinType", [] { return new CDataCellBinType(nullptr, nullptr); }, {"IsBinType"}},
        {"ImgType", [] { return new CDataCellImgType(nullptr, nullptr); }, {"IsBinType"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CDataCell> cell(c.make());
        // Type 0 is the code for which the factories make no cell, and CloneEmpty of such an
        // object likewise gives null below.
        EXPECT_EQ(cell->GetDataType(), 0);
        for (const NamedPredicate& p : Predicates())
            EXPECT_EQ((cell.get()->*p.query)(), c.trueKinds.count(p.name) == 1) << p.name;
        EXPECT_EQ(cell->CloneEmpty(nullptr, nullptr), nullptr);
        EXPECT_TRUE(cell->SupportsOnline());
        EXPECT_FALSE(cell->IsUnitEditable());
    }
}

TEST(CellFamily, CloneEmptyMakesANewUnlinkedCellOfTheSameLeafWithTheDefaults) {
    CBranch point(nullptr, nullptr, 3);
    auto* sibling = new CDataCellSpec(nullptr, &point);
    // The only sort id below the point. Every clone is expected at 2200, which is this 1200 plus
    // 1000; the 3000 of the stored cell plays no part.
    sibling->SetSortId(1200);
    point.InsertChildSorted(sibling);
    for (const FamilyRow& r : Family()) {
        SCOPED_TRACE(r.code);
        CellRec row = RowOfType(r.code);
        row.MeasConditions.fill(0x5A); // a stored block differs from the defaults everywhere
        std::unique_ptr<CDataCell> stored(CreateDataCellFromRow(nullptr, row));
        ASSERT_NE(stored, nullptr);
        std::unique_ptr<CDataCell> clone(stored->CloneEmpty(nullptr, &point));
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(std::type_index(typeid(*clone)), r.cls);
        EXPECT_EQ(clone->GetId(), -1);
        EXPECT_TRUE(clone->GetName().isEmpty());
        EXPECT_EQ(clone->GetParent(), &point);
        EXPECT_EQ(clone->GetSortId(), 2200);
        // Because no clone is linked in, the point still has just the sibling in the next round,
        // and the expected sort id stays 2200 for all fifty codes.
        EXPECT_EQ(point.GetChildCount(), 1u); // the caller links it in
        CellRec cloneRow, freshRow;
        clone->FillDbRow(cloneRow);
        std::unique_ptr<CDataCell> fresh(CreateNewDataCell(r.code, nullptr, nullptr));
        fresh->FillDbRow(freshRow);
        // The stored cell was filled with 0x5A, so equality with a fresh cell's block shows that
        // nothing of it was carried over. The next check ties both to the default table, in case
        // the clone and the fresh cell were off in the same way.
        EXPECT_EQ(cloneRow.MeasConditions, freshRow.MeasConditions);
        EXPECT_EQ(cloneRow.MeasConditions, GetDefaultMeasParamBlock(r.code));
    }
}

TEST(CellFamily, AccumulatingCellsAreTheDensitiesMinMaxDelvanAndFrequencyResponse) {
    // The query is the negative one, so a listed code must answer false: 36 is in the set, count
    // is 1, and IsNotAccumulating is expected to be false.
    const std::set<int32_t> accumulating = {22, 23, 35, 36, 37, 38, 39, 40, 41, 42, 43};
    for (int32_t code = 1; code <= 50; ++code) {
        SCOPED_TRACE(code);
        std::unique_ptr<CDataCell> cell(CreateNewDataCell(code, nullptr, nullptr));
        EXPECT_EQ(cell->IsNotAccumulating(), accumulating.count(code) == 0);
        EXPECT_EQ(cell->IsDensityCell(), cell->IsDensity());
    }
    // For the leaves IsDensityCell and IsDensity agree, but on the branch class they part: it is a
    // density cell here, while IsDensity is false for it in the branch test above. They are
    // therefore not interchangeable.
    CDataCellDensity branch(nullptr, nullptr);
    EXPECT_TRUE(branch.IsDensityCell());
    EXPECT_FALSE(branch.IsNotAccumulating());
    CDataCell base(nullptr, nullptr);
    EXPECT_TRUE(base.IsNotAccumulating());
}

TEST(CellFamily, CloneEmptyOfACellWithAChangedUnitHasTheDefaultUnit) {
    CDataCellSpec spectrum(nullptr, nullptr);
    // Held as a copy, not a reference, so it still has the old unit after SetUnit below.
    const k220::PhysicalUnit defaultUnit = spectrum.GetUnit();
    EXPECT_TRUE(k220::UnitsEqual(defaultUnit, k220::UnitMmPerS));
    spectrum.SetUnit(k220::UnitIps);
    spectrum.SetLines(400);
    // Makes sure the change really took effect; otherwise the clone would match the default unit
    // without proving anything.
    ASSERT_TRUE(k220::UnitsEqual(spectrum.GetUnit(), k220::UnitIps));
    std::unique_ptr<CDataCell> clone(spectrum.CloneEmpty(nullptr, nullptr));
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(k220::UnitsEqual(clone->GetUnit(), defaultUnit));
    // 1600 is the default of a new spectrum. The source was set to 400 above, so a copied line
    // count would show.
    EXPECT_EQ(clone->GetLines(), 1600);
    MeasParamBlock cloneBlock{}, freshBlock{};
    ASSERT_TRUE(clone->GetMeasParamBlock(cloneBlock));
    // The temporary cell lives until the end of this statement, which is long enough because the
    // block is filled in by then.
    ASSERT_TRUE(CDataCellSpec(nullptr, nullptr).GetMeasParamBlock(freshBlock));
    EXPECT_EQ(cloneBlock, freshBlock);
}
