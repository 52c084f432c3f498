#pragma once

#include <QString>

#include <cstdint>

// The constants of the family search, read from family.ini in the program folder once at start.
// An administrator edits the file; the program never writes it. Every key has a default, so a
// missing file or key is normal and reported nowhere.
class CFamilySetup {
public:
    // The file in the program folder, read at once.
    CFamilySetup();
    // The file in the given folder, read at once (tests give a folder of their own).
    explicit CFamilySetup(const QString& folder);
    virtual ~CFamilySetup();

    virtual QString GetPath() const { return path; }
    // Reads every key with its default; always true.
    virtual bool Load();
    virtual int32_t Reserved() { return 0; }

    // The key's value scanned like "%d" in the "C" locale (the number at the start, the rest
    // ignored); false, with the default stored, when the key is missing or holds no number.
    bool ReadInt(const QString& section, const QString& key, int32_t& out, int32_t defaultValue) const;
    // The same like "%g".
    bool ReadFloat(const QString& section, const QString& key, float& out, float defaultValue) const;

    // The defaults, nothing read: the global object's state until InitFamilySetup.
    struct DefaultsOnly {};
    explicit CFamilySetup(DefaultsOnly);

    QString path;
    float acc_g_rms;            // absolute noise floor of acceleration spectra, g RMS
    float vel_daz_rms;          // of velocity spectra, mm/s RMS
    float disp_um_rms;          // of displacement spectra, µm RMS
    float volt_mV_rms;          // of voltage spectra, mV RMS
    float min_rel_pct;          // second floor, percent of the total RMS
    float min_statistic_thold;  // above 0: the second floor is this quantile of the spectrum
    float max_dx_Hz;            // largest sideband spacing
    int32_t schemanmb;          // lines of the peak scheme; half-width schemanmb / 2
    int32_t DisplaySidebandSpd; // gear-mesh sideband labels end with the speed family's name
    int32_t DisplaySidebandGMF; // they start with the name of the line they surround
    int32_t SkipPeakJump;       // frequencies of new families are not moved to a peak

private:
    void SetDefaults();
};

// The one set of the program; the search reads its fields directly.
extern CFamilySetup g_FamilySetup;

// Reads family.ini of the program folder into g_FamilySetup; called once at start-up.
void InitFamilySetup();
