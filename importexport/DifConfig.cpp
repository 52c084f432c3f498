/*
 * Reads an import configuration in INI form into a list of checked sections. Load walks the
 * section names, takes the global switch from SETUP and passes every other section to ReadSection,
 * which hands spectrum sections on to ReadSpectrumKeys. Problems go to the caller's message list:
 * status 2 accompanies a rejected file or section, status 0 a note after which reading goes on.
 * One bad section does not stop the others, but at least one has to remain for Load to succeed.
 */
#include "importexport/DifConfig.h"

#include "core/FileUtils.h"
#include "core/FormatString.h"
#include "core/IniProfile.h"
#include "core/texts/StrExpImp.h"

namespace {

constexpr k220::PhysicalUnit Unit(int32_t unit, int32_t prefix) {
    return k220::PhysicalUnit{36, unit, prefix, {}, 0};
}

// The unit texts of the configuration; "mg" also scales k.
bool MapUnit(const QString& upper, k220::PhysicalUnit& unit, bool& milli) {
    milli = false;
    if (upper == QLatin1String("G")) {
        unit = Unit(8, 4);
    } else if (upper == QLatin1String("MG")) {
        unit = Unit(8, 4);
        // The unit is the same as for "G"; the factor of a thousand is left to the caller, which
        // divides k.
        milli = true;
    } else if (upper == QLatin1String("DAZ") || upper == QLatin1String("MM/S")) {
        unit = Unit(5, 5);
    } else if (upper == QLatin1String("MM")) {
        unit = Unit(2, 5);
    } else if (upper == QLatin1String("UM")) {
        unit = Unit(2, 6);
    } else {
        return false;
    }
    return true;
}

} // namespace

// The list is neither owned nor checked for null, so it has to exist and outlive this object.
DIFCfg::DIFCfg(const QString& path, std::vector<RouteResultItem>* messages)
    : m_path(path), m_messages(messages) {}

void DIFCfg::Message(int status, const QString& text) {
    m_messages->push_back(RouteResultItem{status, text, nullptr});
}

bool DIFCfg::Load() {
    // Messages of an earlier run, or put there by others, are lost here.
    m_messages->clear();
    if (!FileExists(m_path)) {
        Message(2, g_strExpImp.Dif_IniNotFound);
        return false;
    }
    std::vector<QString> names;
    GetIniSectionNames(m_path, names);
    if (names.empty()) {
        Message(2, g_strExpImp.Dif_IniNotFound);
        return false;
    }
    m_sections.clear();
    for (const QString& name : names) {
        if (name.toUpper() == QLatin1String("SETUP")) {
            ReadBool(name, QStringLiteral("deleteafterimport"), m_deleteAfterImport, 0);
            if (m_deleteAfterImport == 1)
                Message(0, g_strExpImp.Dif_DeleteAfterImportOn);
            continue;
        }
        // A fresh section for each name keeps values of the previous one from leaking in.
        DIFCfgSection s;
        if (ReadSection(name, s))
            m_sections.push_back(s);
    }
    // A file with nothing but a SETUP section ends here as well.
    if (m_sections.empty()) {
        Message(2, g_strExpImp.Dif_NoUsableSection);
        return false;
    }
    return true;
}

bool DIFCfg::ReadSection(const QString& name, DIFCfgSection& s) {
    s.name = name;
    // Text that is no integer reads as 0, as a missing id does: a new cell at every run.
    if (!ReadInt(name, QStringLiteral("id"), s.id, 0))
        s.id = 0;
    QString text;
    ReadString(name, QStringLiteral("type"), text, QString());
    text = text.toLower();
    if (text == QLatin1String("spec")) {
        s.type = 0;
    } else if (text == QLatin1String("time")) {
        s.type = 1;
    } else {
        Message(2, FormatString(g_strExpImp.Dif_SectionNoTypeFmt, name));
        return false;
    }
    ReadInt(name, QStringLiteral("csvformat"), s.csvformat, 1);
    if (s.csvformat != 1 && s.csvformat != 2) {
        Message(2, FormatString(g_strExpImp.Dif_SectionCsvFormatFmt, name));
        return false;
    }
    ReadDouble(name, QStringLiteral("k"), s.k, 1.0);
    ReadDouble(name, QStringLiteral("q"), s.q, 0.0);
    ReadString(name, QStringLiteral("unit"), text, QString());
    bool milli = false;
    if (!MapUnit(text.toUpper(), s.unit, milli)) {
        Message(2, FormatString(g_strExpImp.Dif_SectionUnitFmt, name));
        return false;
    }
    // Has to follow the reading of k: a k of 2 with the unit "mg" becomes 0.002. The offset q is
    // left as it was read.
    if (milli)
        s.k /= 1000.0;
    // Time sections are complete with y and the optional step; window, offset and detection are
    // read for spectra only.
    if (s.type == 1) {
        ReadString(name, QStringLiteral("y"), s.timeY, QString());
        if (s.timeY.isEmpty()) {
            Message(2, FormatString(g_strExpImp.Dif_SectionTimeNoYFmt, name));
            return false;
        }
        ReadDouble(name, QStringLiteral("dx_ms"), s.dx_ms, -1.0);
        return true;
    }
    return ReadSpectrumKeys(name, s);
}

bool DIFCfg::ReadSpectrumKeys(const QString& name, DIFCfgSection& s) {
    ReadString(name, QStringLiteral("y"), s.y, QString());
    if (s.y.isEmpty()) {
        Message(2, FormatString(g_strExpImp.Dif_SectionSpecNoYFmt, name));
        return false;
    }
    ReadString(name, QStringLiteral("x"), s.x, QString());
    // The frequencies come either from an x entry or from a fixed step. The step is read only
    // without x, and its default of -1 fails the test below, so a section with neither is
    // rejected.
    if (s.x.isEmpty()) {
        ReadDouble(name, QStringLiteral("dx_hz"), s.dx_hz, -1.0);
        if (!(s.dx_hz > 0)) {
            Message(2, FormatString(g_strExpImp.Dif_SectionSpecNoXFmt, name));
            return false;
        }
    }
    QString text;
    ReadString(name, QStringLiteral("window"), text, QString());
    text = text.toUpper();
    if (text == QLatin1String("HANNING")) {
        s.window = 2;
    } else if (text == QLatin1String("RECTANGULAR")) {
        s.window = 1;
    } else {
        // A missing or unknown window does not reject the section: it is noted and treated like
        // HANNING.
        Message(0, FormatString(g_strExpImp.Dif_SectionNoWindowFmt, name));
        s.window = 2;
    }
    ReadString(name, QStringLiteral("cancel_x_offset"), text, QString());
    text = text.toUpper();
    if (text == QLatin1String("TRUE")) {
        s.cancel_x_offset = 1;
    } else if (text.isEmpty() || text == QLatin1String("FALSE")) {
        // A missing entry means false without a note; only text that is neither word is reported.
        s.cancel_x_offset = 0;
    } else {
        Message(0, FormatString(g_strExpImp.Dif_SectionBadOffsetFmt, name, text));
        s.cancel_x_offset = 0;
    }
    ReadString(name, QStringLiteral("detect"), text, QString());
    text = text.toUpper();
    if (text == QLatin1String("RMS")) {
        s.detect = 1;
    } else if (text == QLatin1String("0-P")) {
        s.detect = 2;
    } else if (text == QLatin1String("P-P")) {
        s.detect = 3;
    } else {
        // A missing or unknown detection is noted and read as RMS.
        Message(0, FormatString(g_strExpImp.Dif_SectionNoDetectFmt, name));
        s.detect = 1;
    }
    return true;
}
