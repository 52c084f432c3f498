/*
 * Builds the lists of data-cell types for the add-cell menus from three constant tables that pair
 * a command id with a caption. One helper serves all three lists: it empties the caller's vector,
 * walks a table in order and reads each caption from the shared text object at that moment, so a
 * later text change shows only after the next fill. The online flag and the user setting matter
 * for the main list alone.
 */
#include "app/ribbon/AddCellEntries.h"

#include "core/texts/StrDataType.h"
#include "settings/UserGlobalSettings.h"

#include <span>

namespace {

// The caption is a pointer to a member, not a string, so the tables can be constexpr and the text
// is looked up when a list is filled.
struct CellType {
    uint32_t id;
    const QString strDataType::*text;
};

// The main list in menu order.
constexpr CellType kMainList[] = {
    {34053, &strDataType::Delvan},       {32886, &strDataType::Wideband},
    {32888, &strDataType::Spec},         {32890, &strDataType::Time},
    {32903, &strDataType::Env_Spec},     {32904, &strDataType::Env_Time},
    {32902, &strDataType::Env_Wideband}, {34559, &strDataType::VFDBearing},
    {32898, &strDataType::APS},          {32892, &strDataType::Orbit},
    {34168, &strDataType::FO},           {32895, &strDataType::Speed},
    {32896, &strDataType::Vornic},       {34485, &strDataType::VornicETime},
    {34486, &strDataType::VornicESpec},  {32897, &strDataType::Order},
    {34176, &strDataType::OrderSpec},    {34613, &strDataType::Full_Spec},
    {34550, &strDataType::Cepstrum},     {33843, &strDataType::PhaseShift},
    {32894, &strDataType::DC},           {32899, &strDataType::FResp},
    {32901, &strDataType::OctaveSpec},   {34380, &strDataType::SoundLevel},
    {32900, &strDataType::Centerline},   {32905, &strDataType::SMAX},
    {34425, &strDataType::SMAXComplex},  {34167, &strDataType::Ultrasound},
    {33775, &strDataType::Record},       {33976, &strDataType::Balancing},
    {34058, &strDataType::IRTemp},       {34360, &strDataType::IRImage},
    {33966, &strDataType::BinaryInput},  {33918, &strDataType::Image},
    {34264, &strDataType::File},         {34149, &strDataType::Txt},
};
// These two ids must stay equal to their rows in kMainList, because Fill recognises the
// conditional types by id.
constexpr uint32_t kBinaryInput = 33966;
constexpr uint32_t kTxt = 34149;

constexpr CellType kDensityList[] = {
    {34429, &strDataType::Density_Wideband},
    {34439, &strDataType::Density_EnvWideband},
    {34441, &strDataType::Density_Speed},
    {34440, &strDataType::Density_SMAX},
};

constexpr CellType kMinMaxList[] = {
    {34433, &strDataType::MinMax_Spec},
    {34438, &strDataType::MinMax_DemodSpec},
    {34435, &strDataType::MinMax_OrderSpec},
    {34437, &strDataType::MinMax_Orders},
};

void Fill(std::vector<AddCellEntry>& list, std::span<const CellType> types, bool online, bool txt) {
    list.clear();
    for (const CellType& type : types) {
        // With both flags false the 36 rows of the main list give 34 entries; the order of the
        // others does not change.
        if ((type.id == kBinaryInput && !online) || (type.id == kTxt && !txt))
            continue;
        list.push_back({type.id, g_strDataType.*type.text, 1});
    }
}

} // namespace

void FillAddCellTypeList(std::vector<AddCellEntry>& list, bool onlineDatabase) {
    Fill(list, kMainList, onlineDatabase, g_UserGlobalSettings.SpecialFnAllowed != 0);
}

void FillDensityCellTypeList(std::vector<AddCellEntry>& list, bool /*onlineDatabase*/) {
    // The density and min/max tables hold neither conditional id, so the two false flags drop
    // nothing.
    Fill(list, kDensityList, false, false);
}

void FillMinMaxCellTypeList(std::vector<AddCellEntry>& list, bool /*onlineDatabase*/) {
    Fill(list, kMinMaxList, false, false);
}
