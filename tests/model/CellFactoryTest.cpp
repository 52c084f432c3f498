// The cell factory of the create commands, the default names of new cells and the channel
// positions of their inputs.
#include "model/cells/CellFactory.h"

#include "core/StrSection.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// The cast also succeeds for a class derived from Cell, so a true answer means "is a Cell" and not
// "is exactly a Cell"; a null pointer gives false. Every instantiation has the same signature,
// which is what lets its address stand in the table as a ClassTest.
template <class Cell> bool IsA(const CDataCell* cell) {
    return dynamic_cast<const Cell*>(cell) != nullptr;
}
using ClassTest = bool (*)(const CDataCell*);

// The classes the window builds from a type code; every other code builds nothing.
const std::map<int32_t, ClassTest>& BuiltClasses() {
    // Built once on the first call and returned by reference, so the find() and end() of the test
    // compare iterators of one and the same map. The gaps are part of the expectation: 3, 11 to
    // 13, 15 to 17, 20 to 22, 44 and 45 are codes that must build nothing here.
    static const std::map<int32_t, ClassTest> classes{
        {1, &IsA<CDataCellWideband>},
        {2, &IsA<CDataCellEnvWideband>},
        {4, &IsA<CDataCellDC>},
        {5, &IsA<CDataCellSMAX>},
        {6, &IsA<CDataCellSpeed>},
        {7, &IsA<CDataCellSpec>},
        {8, &IsA<CDataCellEnvSpec>},
        {9, &IsA<CDataCellTime>},
        {10, &IsA<CDataCellEnvTime>},
        {14, &IsA<CDataCellAPS>},
        {18, &IsA<CDataCellPhaseShift>},
        {19, &IsA<CDataCellImg>},
        {23, &IsA<CDataCellDelvan>},
        {24, &IsA<CDataCellIRTemp>},
        {25, &IsA<CDataCellTxt>},
        {26, &IsA<CDataCellUltrasound>},
        {27, &IsA<CDataCellFO>},
        {28, &IsA<CDataCellEccentricity_DA>},
        {29, &IsA<CDataCellOrderSpec>},
        {30, &IsA<CDataCellOctaveSpec>},
        {31, &IsA<CDataCellIRImg>},
        {32, &IsA<CDataCellFile>},
        {33, &IsA<CDataCellSoundLevel>},
        {34, &IsA<CDataCellSMAX_Complex>},
        {35, &IsA<CDataCellDensity_WB>},
        {36, &IsA<CDataCellMinMax_Spec>},
        {37, &IsA<CDataCellMinMax_EnvSpec>},
        {38, &IsA<CDataCellMinMax_OrderSpec>},
        {39, &IsA<CDataCellMinMax_Order>},
        {40, &IsA<CDataCellDensity_EnvWB>},
        {41, &IsA<CDataCellDensity_Speed>},
        {42, &IsA<CDataCellDensity_SMAX>},
        {43, &IsA<CDataCellDensity_DC>},
        {46, &IsA<CDataCellEccentricity_Ostrel>},
        {47, &IsA<CDataCellCepstrum>},
        {48, &IsA<CDataCellVFDBearing>},
        {49, &IsA<CDataCellSpec_VFD>},
        {50, &IsA<CDataCellFullSpec>},
    };
    return classes;
}

TEST(CellFactoryTest, EveryCodeBuildsItsTableClassUnderTheParentOrNothing) {
    CBranch point(nullptr, nullptr, BRANCH_POINT_1D);
    // The range runs past the codes on both sides: -1, 0 and 51 are not in the map, so they are
    // checked for a null result just like the gaps inside it.
    for (int32_t code = -1; code <= 51; ++code) {
        SCOPED_TRACE(code);
        // The cell knows the point as its parent but is not linked into it, so this pointer is its
        // only owner and deletes it at the end of each round, while the point is still alive.
        std::unique_ptr<CDataCell> cell(CreateCellOfType(code, nullptr, &point));
        const auto it = BuiltClasses().find(code);
        // For code 3, for example, the map has no entry and null is the right answer; the continue
        // keeps the lines below from dereferencing it.
        if (it == BuiltClasses().end()) {
            EXPECT_EQ(cell, nullptr);
            continue;
        }
        ASSERT_NE(cell, nullptr);
        EXPECT_TRUE(it->second(cell.get()));
        EXPECT_EQ(cell->GetDataType(), code);
        EXPECT_EQ(cell->GetId(), -1);
        EXPECT_EQ(cell->GetParent(), &point);
        // Not yet one of the parent's children.
        EXPECT_EQ(point.GetChildCount(), 0u);
        // The class's default parameters, unchanged.
        MeasParamBlock block{};
        // The block starts zeroed, so a call that failed without filling it must stop the test
        // here and not go on to compare zeros with the defaults.
        ASSERT_TRUE(cell->GetMeasParamBlock(block));
        EXPECT_EQ(block, GetDefaultMeasParamBlock(code));
    }
}

TEST(CellFactoryTest, DefaultNamesAreTheTypeTextsInUpperCaseWithoutPlus) {
    const struct {
        int32_t type;
        const char* name;
    } cases[] = {{1, "OVERALL"}, {14, "AMPLITUDE PHASE"}, {8, "DEMOD-SPECTRUM"}, {46, "ECCENTRICITY_OSTREL"}};
    // Only the plus is replaced, by a blank: "Amplitude+Phase" becomes "AMPLITUDE PHASE", while
    // the hyphen of type 8 and the underscore of type 46 stay.
    for (const auto& c : cases) {
        std::unique_ptr<CDataCell> cell(CreateNewDataCell(c.type, nullptr, nullptr));
        ASSERT_NE(cell, nullptr);
        // With a name already set, the default has to replace it; a version that only filled an
        // empty name would leave "old" and fail.
        cell->SetName(QStringLiteral("old"));
        cell->SetDefaultName();
        EXPECT_EQ(cell->GetName(), QString::fromUtf8(c.name)) << c.type;
    }
}

TEST(CellFactoryTest, ALanguageFileGivesTheTranslatedTypeTextInUpperCase) {
    testsupport::TempFolder folder;
    const QString file = folder.file(QStringLiteral("de.lng"));
    ASSERT_TRUE(
        testsupport::WriteBytes(file, "[DataType]\r\nWideband=Gesamtpegel\r\nAPS=Amplitude+Phase i\r\n"));
    // The string manager is global and shared with other tests of the same program, so the
    // sections are registered only if nobody has done it yet.
    std::vector<CStrSection*> sections;
    g_strManager.GetSections(sections);
    if (sections.empty())
        g_strManager.RegisterAllSections();
    // The file must be loaded before the two SetDefaultName calls, because the text is looked up
    // when the name is set.
    g_strManager.LoadLanguageFile(file);
    std::unique_ptr<CDataCell> overall(CreateNewDataCell(1, nullptr, nullptr));
    std::unique_ptr<CDataCell> aps(CreateNewDataCell(14, nullptr, nullptr));
    overall->SetDefaultName();
    aps->SetDefaultName();
    // This second load comes before the checks on purpose: the names were taken above and must
    // stay as they were, whatever the global manager loads afterwards.
    g_strManager.LoadLanguageFile(QString());
    EXPECT_EQ(overall->GetName(), QStringLiteral("GESAMTPEGEL"));
    EXPECT_EQ(aps->GetName(), QStringLiteral("AMPLITUDE PHASE I"));
}

TEST(CellFactoryTest, ChannelPositionsOfOneAndTwoInputCellsAndOfCellsWithoutInput) {
    // A spectrum has one input: channel 1 answers 0 and its setter leaves input A alone.
    std::unique_ptr<CDataCell> spec(CreateNewDataCell(7, nullptr, nullptr));
    // The position is the first argument and the channel the second. The 6 meant for channel 1 has
    // nowhere to go, so input 0 must still hold the 5 afterwards.
    spec->SetChannelPosition(5, 0);
    spec->SetChannelPosition(6, 1);
    EXPECT_EQ(spec->GetChannelPosition(0), 5);
    EXPECT_EQ(spec->GetChannelPosition(1), 0);
    EXPECT_EQ(spec->GetInput(0), 5);
    // An orbit has two.
    std::unique_ptr<CDataCell> orbit(CreateNewDataCell(12, nullptr, nullptr));
    // Two different positions make a mix-up of the inputs visible. Channel 2 is one past the last
    // input and answers 0.
    orbit->SetChannelPosition(2, 0);
    orbit->SetChannelPosition(3, 1);
    EXPECT_EQ(orbit->GetChannelPosition(0), 2);
    EXPECT_EQ(orbit->GetChannelPosition(1), 3);
    EXPECT_EQ(orbit->GetChannelPosition(2), 0);
    // A text cell has none: 0, and its block stays as it was.
    std::unique_ptr<CDataCell> txt(CreateNewDataCell(25, nullptr, nullptr));
    // Both blocks start zeroed because the results of the two reads are not checked; the
    // comparison is then well defined even if a read fills nothing.
    MeasParamBlock before{};
    txt->GetMeasParamBlock(before);
    txt->SetChannelPosition(4, 0);
    MeasParamBlock after{};
    txt->GetMeasParamBlock(after);
    EXPECT_EQ(txt->GetChannelPosition(0), 0);
    EXPECT_EQ(before, after);
}

} // namespace

// The kinds whose limits an analyser route carries: by class, so the list of the route
// builder and the classes cannot drift apart unnoticed.
TEST(CellFactoryTest, RouteLimitsForValueKindsUltrasoundAndEverySpectrumKindOnly) {
    // All codes from 1 to 50 are listed, the false ones too. True are the static kinds except 14,
    // 17, 18 and 20, then ultrasound (26) and the kinds that answer IsSpecType. The octave
    // spectrum (30) is false: its class is dynamic but does not belong to the spectrum branch.
    const std::map<int32_t, bool> supported{
        {1, true},   {2, true},   {3, true},   {4, true},   {5, true},   {6, true},   {7, true},
        {8, true},   {9, false},  {10, false}, {11, true},  {12, false}, {13, false}, {14, false},
        {15, false}, {16, false}, {17, false}, {18, false}, {19, false}, {20, false}, {21, false},
        {22, false}, {23, false}, {24, true},  {25, false}, {26, true},  {27, false}, {28, true},
        {29, true},  {30, false}, {31, false}, {32, false}, {33, true},  {34, true},  {35, false},
        {36, true},  {37, true},  {38, true},  {39, false}, {40, false}, {41, false}, {42, false},
        {43, false}, {44, false}, {45, true},  {46, true},  {47, true},  {48, true},  {49, true},
        {50, true},
    };
    CBranch point(nullptr, nullptr, BRANCH_POINT_1D);
    for (const auto& [code, expected] : supported) {
        SCOPED_TRACE(code);
        // CreateNewDataCell is used here because CreateCellOfType returns null for codes such as
        // 3, 11 and 45, whose answers are wanted as well.
        std::unique_ptr<CDataCell> cell(CreateNewDataCell(code, nullptr, &point));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->SupportsRouteLimits(), expected);
    }
}
