// Every cell type on every instrument code: accepted or refused, the data type written and the
// reason of a refusal.
#include "core/CodeTexts.h"
#include "instruments/analysers/mapping/MeasSetupMapping.h"
#include "tests/instruments/MappingPlant.h"

#include <gtest/gtest.h>

#include <set>

using namespace mappingtest;

namespace {

const std::set<int32_t> kAll{2, 6, 7, 10, 15, 16};
const std::set<int32_t> kNotZemo3{2, 7, 10, 15, 16};
const char* const kUnknown = "unknown instrument - 9";
const char* const kManual = "Manual entry is currently not supported for instrument(%s)";

struct Row {
    int32_t type;
    int32_t dataType; // 0: refused by the dispatch table
    int32_t innerType;
    std::set<int32_t> accepted;
    const char* refusal; // for the six codes outside `accepted`
    const char* code9;
};

// %s is the instrument's display text, %d its code.
QString Expand(const char* text, int32_t instrument) {
    QString s = QString::fromLatin1(text);
    s.replace(QStringLiteral("%s"), GetInstrumentTypeText(instrument));
    s.replace(QStringLiteral("%d"), QString::number(instrument));
    return s;
}

} // namespace

TEST(Dispatch, EveryCellTypeOnEveryInstrument) {
    const Row rows[] = {
        {1, 1, 0, kAll, "", kUnknown},
        {2, 12, 0, kAll, "", kUnknown},
        {3, 1, 0, kAll, "", kManual},
        {4, 15, 0, kAll, "", kUnknown},
        {5, 17, 0, kAll, "", kUnknown},
        {6, 6, 0, kAll, "", kManual},
        {7, 4, 0, kAll, "", kUnknown},
        {8, 13, 0, kAll, "", kUnknown},
        {9, 2, 0, kAll, "", kUnknown},
        {10, 14, 0, kAll, "", kUnknown},
        {11, 0, 0, {}, "Unsupported datatype (11)", "Unsupported datatype (11)"},
        {12, 3, 0, kAll, "", kUnknown},
        {13, 9, 0, kAll, "", kUnknown},
        {14, 10, 0, kAll, "", kUnknown},
        {15, 7, 0, kAll, "", kUnknown},
        {16,
         25,
         0,
         {2, 6, 15, 16},
         "record is supported only in Zemo3/4/5",
         "record is supported only in Zemo3/4/5"},
        {17, 16, 0, kAll, "", kUnknown},
        {18, 24, 0, kAll, "", kUnknown},
        {19,
         31,
         0,
         {15},
         "Supported only for insturment Zemo5 Pro",
         "Supported only for insturment Zemo5 Pro"},
        {20, 18, 0, {7, 10}, "Bin input only for T500/T600", "Bin input only for T500/T600"},
        {21, 0, 0, {}, "Unsupported datatype (21)", "Unsupported datatype (21)"},
        {22, 11, 0, kNotZemo3, "FRF - not supported by Zemo3", kUnknown},
        {23, 23, 0, kAll, "", kUnknown},
        {24,
         26,
         0,
         {6},
         "Temperature(IR) datacell not supported in instrument(%d)",
         "Temperature(IR) datacell not supported in instrument(%d)"},
        {25, 0, 0, {}, "Unsupported datatype (25)", "Unsupported datatype (25)"},
        {26, 27, 0, kAll, "", kManual},
        {27, 28, 0, kAll, "", kUnknown},
        {28, 0, 0, {}, "Unsupported datatype (28)", "Unsupported datatype (28)"},
        {29, 29, 0, kNotZemo3, "OrdSpec - Zemo3 does not support order spec", kUnknown},
        {30, 19, 0, kNotZemo3, "Unsupported instr type :%s (%d)", "Unsupported instr type :%s (%d)"},
        {31,
         30,
         0,
         {15},
         "Supported only for insturment Zemo5 Pro",
         "Supported only for insturment Zemo5 Pro"},
        {32, 0, 0, {}, "Unsupported datatype (32)", "Unsupported datatype (32)"},
        {33, 20, 0, kNotZemo3, "Unsupported instr type :%s (%d)", "Unsupported instr type :%s (%d)"},
        {34, 33, 0, kNotZemo3, "Complex SMAX measurements are not supprted in %s", kUnknown},
        {35, 34, 1, kAll, "", kUnknown},
        {36, 35, 4, kAll, "", kUnknown},
        {37, 35, 13, kAll, "", kUnknown},
        {38, 35, 29, kNotZemo3, "OrdSpec - Zemo3 does not support order spec", kUnknown},
        {39, 35, 9, kAll, "", kUnknown},
        {40, 34, 12, kAll, "", kUnknown},
        {41, 34, 6, kAll, "", kManual},
        {42, 34, 17, kAll, "", kUnknown},
        {43, 34, 15, kAll, "", kUnknown},
        {44, 47, 0, kNotZemo3, "Not supprted in %s", "Not supprted in %s"},
        {45, 49, 0, kNotZemo3, "EVornicSpec - Zemo3 does not support vornic spectrum",
         "EVornicSpec - Zemo3 does not support vornic spectrum"},
        {46, 0, 0, {}, "Unsupported datatype (46)", "Unsupported datatype (46)"},
        {47, 22, 0, kNotZemo3, "Cepstrum - Zemo3 does not support cepstrum", kUnknown},
        {48, 53, 0, kAll, "", kUnknown},
        {49, 54, 0, kAll, "", kUnknown},
        {50, 4, 0, kNotZemo3, "Unsupported instr type :%s (%d)", "Unsupported instr type :%s (%d)"},
    };
    const std::set<int32_t> twoChannel{5, 12, 17, 18, 22, 27, 34, 42, 50};
    Plant& plant = Plant::Get();
    for (const Row& row : rows) {
        // The two-channel kinds from the cells of the 2D point, whose two inputs differ.
        const QString name =
            (twoChannel.count(row.type) ? QStringLiteral("2D-T%1") : QStringLiteral("T%1")).arg(row.type);
        CDataCell* cell = plant.Cell(name);
        ASSERT_NE(cell, nullptr) << name.toStdString();
        ASSERT_EQ(cell->GetDataType(), row.type);
        for (int32_t instrument : {2, 6, 7, 10, 15, 16, 9}) {
            SCOPED_TRACE(::testing::Message() << "type " << row.type << " instrument " << instrument);
            k220::MeasSetupSection2 settings = Plant::FreshSettings();
            TransferMessageList messages;
            const bool accepted = row.accepted.count(instrument) != 0;
            EXPECT_EQ(BuildMeasDefinition(cell, settings, instrument, messages), accepted);
            if (accepted) {
                EXPECT_EQ(settings.params.DataType(), row.dataType);
                if (row.dataType == 34 || row.dataType == 35) {
                    EXPECT_EQ(settings.params.InnerType(), row.innerType);
                }
                for (const TransferMessage& m : messages)
                    EXPECT_LT(m.level, 2) << m.text.toStdString();
            } else {
                const QString text = Expand(instrument == 9 ? row.code9 : row.refusal, instrument);
                ASSERT_FALSE(messages.empty());
                EXPECT_EQ(messages.back().level, 2);
                EXPECT_EQ(messages.back().text, text);
                EXPECT_EQ(messages.back().cell, cell);
            }
        }
    }
}

TEST(Dispatch, NullCellIsRefusedWithoutAWord) {
    k220::MeasSetupSection2 settings = Plant::FreshSettings();
    TransferMessageList messages;
    EXPECT_FALSE(BuildMeasDefinition(nullptr, settings, 2, messages));
    EXPECT_TRUE(messages.empty());
}
