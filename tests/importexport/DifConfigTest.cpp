// The DIF configuration read from files written here: which sections are accepted, with what,
// and the messages in file order.
#include "importexport/DifConfig.h"

#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cfloat>

namespace {

// One expected message. Status 2 goes with a dropped section or an unusable file, status 0 with a
// notice after which loading goes on.
struct Msg {
    int status;
    const char* text;
};

// One configuration text with its full outcome. Sections and messages are compared completely and
// in order, so an extra message fails the case just as a missing one does.
struct ConfigCase {
    const char* title;
    const char* text;
    bool loaded;
    std::vector<const char*> sections;
    std::vector<Msg> messages;
};

// The file is flushed and closed when f goes out of scope on return, so a reader can open the path
// at once. The name is fixed: a second call in the same folder replaces the first file.
QString WriteFile(const testsupport::TempFolder& dir, const QString& text) {
    const QString path = dir.file(QStringLiteral("import.cfg"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
    return path;
}

const char* const kSpecKeys = "type=spec\nunit=g\ny=a.csv\nx=f.csv\nwindow=hanning\ndetect=rms\n";

TEST(DifConfigTest, SectionsAndMessagesOfEachConfiguration) {
    // Many cases put a bad [A] before a good [B]: the bad section is dropped with its own message
    // and the next one still loads. When nothing usable remains, as with type=spectrum, a closing
    // message follows and Load returns false. Faults in window, detect or cancel_x_offset cost no
    // section, they fall back to a default with a notice; the notice quotes yes as 'YES' because
    // the value is put in upper case first. A dx_hz of 0 counts as missing, while 0.5 is taken.
    const std::vector<ConfigCase> cases = {
        {"only setup",
         "[setup]\ndeleteafterimport=1\n",
         false,
         {},
         {{0, "Deleting of imported data is on"}, {2, "The configuration file has no usable section..."}}},
        {"setup in any case",
         "[SeTuP]\ndeleteafterimport=0\n[A]\ntype=time\nunit=g\ny=t.csv\n",
         true,
         {"A"},
         {}},
        {"spec in any case",
         "[A]\ntype=Spec\nunit=g\ny=a.csv\nx=f.csv\nwindow=hanning\ndetect=rms\n",
         true,
         {"A"},
         {}},
        {"spectrum is no type",
         "[A]\ntype=spectrum\nunit=g\ny=a.csv\n",
         false,
         {},
         {{2, "Section [A]: type not found"}, {2, "The configuration file has no usable section..."}}},
        {"missing type",
         "[A]\nunit=g\n[B]\ntype=time\nunit=g\ny=t.csv\n",
         true,
         {"B"},
         {{2, "Section [A]: type not found"}}},
        {"csvformat 3",
         "[A]\ntype=time\ncsvformat=3\nunit=g\ny=t.csv\n[B]\ntype=time\nunit=g\ny=t.csv\n",
         true,
         {"B"},
         {{2, "Section [A]: csvformat must be 1 or 2"}}},
        {"MM/s accepted", "[A]\ntype=time\nunit=MM/s\ny=t.csv\n", true, {"A"}, {}},
        {"micro sign refused",
         "[A]\ntype=time\nunit=\xC2\xB5m\ny=t.csv\n[B]\ntype=time\nunit=um\ny=t.csv\n",
         true,
         {"B"},
         {{2, "Section [A]: unit must be 'g'/'mg'/'mms'/'mm'/'um'"}}},
        {"time without y",
         "[A]\ntype=time\nunit=g\n[B]\ntype=time\nunit=g\ny=t.csv\n",
         true,
         {"B"},
         {{2, "Section [A] time: y not found"}}},
        {"spec without y",
         "[A]\ntype=spec\nunit=g\nx=f.csv\n[B]\ntype=time\nunit=g\ny=t.csv\n",
         true,
         {"B"},
         {{2, "Section [A] spec: y not found"}}},
        {"no x and dx_hz 0 dropped, 0.5 taken",
         "[A]\ntype=spec\nunit=g\ny=a.csv\ndx_hz=0\n[B]\ntype=spec\nunit=g\ny=a.csv\ndx_hz=0.5\nwindow="
         "hanning\n"
         "detect=rms\n",
         true,
         {"B"},
         {{2, "Section [A] spec: x or dx_hz not found"}}},
        {"hann",
         "[A]\ntype=spec\nunit=g\ny=a.csv\nx=f.csv\nwindow=hann\ndetect=rms\n",
         true,
         {"A"},
         {{0, "Section [A] spec: window not set ('hanning'/'rectangular'), using hanning"}}},
        {"RECTANGULAR silent",
         "[A]\ntype=spec\nunit=g\ny=a.csv\nx=f.csv\nwindow=RECTANGULAR\ndetect=rms\n",
         true,
         {"A"},
         {}},
        {"cancel yes",
         "[A]\ntype=spec\nunit=g\ny=a.csv\nx=f.csv\nwindow=hanning\ndetect=rms\ncancel_x_offset=yes\n",
         true,
         {"A"},
         {{0, "Section [A] spec: cancel offset value 'YES' not allowed (only true/false), set to false"}}},
        {"cancel empty",
         "[A]\ntype=spec\nunit=g\ny=a.csv\nx=f.csv\nwindow=hanning\ndetect=rms\ncancel_x_offset=\n",
         true,
         {"A"},
         {}},
        {"no detect",
         "[A]\ntype=spec\nunit=g\ny=a.csv\nx=f.csv\nwindow=hanning\n",
         true,
         {"A"},
         {{0, "Section [A] spec: detect not set ('rms'/'0-p'/'p-p'), using rms"}}},
    };
    for (const ConfigCase& c : cases) {
        SCOPED_TRACE(c.title);
        testsupport::TempFolder dir;
        // The list starts with an old entry that must be gone after loading; otherwise the size
        // check below fails in every case.
        std::vector<RouteResultItem> messages{RouteResultItem{0, QStringLiteral("stale"), nullptr}};
        DIFCfg cfg(WriteFile(dir, QString::fromUtf8(c.text)), &messages);
        EXPECT_EQ(cfg.Load(), c.loaded);
        std::vector<QString> names;
        for (const auto& s : cfg.Sections())
            names.push_back(s.name);
        std::vector<QString> expected(c.sections.begin(), c.sections.end());
        EXPECT_EQ(names, expected);
        // Must stop here on a mismatch, because the loop indexes the expected list by the size of
        // the real one.
        ASSERT_EQ(messages.size(), c.messages.size());
        for (size_t i = 0; i < messages.size(); ++i) {
            EXPECT_EQ(messages[i].status, c.messages[i].status);
            EXPECT_EQ(messages[i].description, QString::fromUtf8(c.messages[i].text));
            EXPECT_EQ(messages[i].item, nullptr);
        }
    }
}

// Reads the stored numbers behind the words of the file. [setup] holds options and is not counted
// among the sections, so six headers give five entries.
TEST(DifConfigTest, ValuesOfAcceptedSections) {
    testsupport::TempFolder dir;
    std::vector<RouteResultItem> messages;
    DIFCfg cfg(
        WriteFile(dir, QStringLiteral("[setup]\ndeleteafterimport=1\n"
                                      "[Mg]\ntype=time\nunit=mg\nk=2\ny=t.csv\ndx_ms=0.5\n"
                                      "[WithX]\ntype=spec\nunit=um\ny=a.csv\nx=f.csv\ndx_hz=3\nk=MAX\n"
                                      "window=rectangular\ndetect=p-p\ncancel_x_offset=TRUE\ncsvformat=2\n"
                                      "[NoId]\ntype=time\nunit=mm\ny=t.csv\n"
                                      "[BadId]\nid=abc\ntype=time\nunit=DAZ\ny=t.csv\n"
                                      "[Minus]\nid=-1\ntype=time\nunit=g\ny=t.csv\n")),
        &messages);
    ASSERT_TRUE(cfg.Load());
    EXPECT_TRUE(cfg.DeleteAfterImport());
    const auto& s = cfg.Sections();
    ASSERT_EQ(s.size(), 5u);
    // type=time is stored as 1 and type=spec as 0.
    EXPECT_EQ(s[0].type, 1);
    EXPECT_EQ(s[0].unit.unit, 8);
    EXPECT_EQ(s[0].unit.prefix, 4);
    // The file has k=2 with unit mg; the factor 1/1000 is worked into k, giving 0.002.
    EXPECT_DOUBLE_EQ(s[0].k, 0.002);
    EXPECT_EQ(s[0].timeY, QStringLiteral("t.csv"));
    EXPECT_DOUBLE_EQ(s[0].dx_ms, 0.5);
    EXPECT_EQ(s[1].type, 0);
    // um and mm share unit 2 and differ in the prefix, 6 against 5.
    EXPECT_EQ(s[1].unit.unit, 2);
    EXPECT_EQ(s[1].unit.prefix, 6);
    EXPECT_DOUBLE_EQ(s[1].dx_hz, -1.0) << "dx_hz is not read when x is given";
    // The word MAX stands for the largest double and is kept exactly, whatever the unit's prefix.
    EXPECT_EQ(s[1].k, DBL_MAX);
    EXPECT_EQ(s[1].window, 1);
    EXPECT_EQ(s[1].detect, 3);
    EXPECT_EQ(s[1].cancel_x_offset, 1);
    EXPECT_EQ(s[1].csvformat, 2);
    EXPECT_EQ(s[1].x, QStringLiteral("f.csv"));
    // A section without an id gets 0, while an explicit -1 further down is kept as -1, so the two
    // remain distinguishable.
    EXPECT_EQ(s[2].id, 0);
    EXPECT_EQ(s[2].unit.unit, 2);
    EXPECT_EQ(s[2].unit.prefix, 5);
    EXPECT_EQ(s[3].id, 0) << "an id that is no integer reads as a missing one";
    // DAZ is accepted as a unit although the refusal message for units does not list it.
    EXPECT_EQ(s[3].unit.unit, 5);
    EXPECT_EQ(s[3].unit.prefix, 5);
    EXPECT_EQ(s[4].id, -1);
    // Neither the unreadable id nor the ignored dx_hz produces a message; the notice from [setup]
    // is the only one.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].description, QStringLiteral("Deleting of imported data is on"));
}

TEST(DifConfigTest, MissingFileAndIdWriteBack) {
    testsupport::TempFolder dir;
    std::vector<RouteResultItem> messages;
    // Constructing the object for a missing file is allowed; the failure shows in Load, with one
    // message of status 2.
    DIFCfg missing(dir.file(QStringLiteral("none.cfg")), &messages);
    EXPECT_FALSE(missing.Load());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].status, 2);
    EXPECT_EQ(messages[0].description, QStringLiteral("Ini file not found"));

    const QString path = WriteFile(dir, QStringLiteral("[Cell]\nid=-1\ntype=time\nunit=g\ny=t.csv\n"));
    DIFCfg cfg(path, &messages);
    ASSERT_TRUE(cfg.Load());
    EXPECT_EQ(cfg.GetFileName(), path);
    EXPECT_TRUE(cfg.WriteInt(QStringLiteral("Cell"), QStringLiteral("id"), 42));
    // A second object on the same path proves that WriteInt changed the file itself and not just
    // the values held by the first object.
    DIFCfg again(path, &messages);
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.Sections().at(0).id, 42);
}

} // namespace
