// Records of remembered values and the "UiRecord.ini" file behind them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ctime>
#include <map>

#include "foundation_fixture.h"
#include "wxIniFileEx.h"
#include "wxUIHandlerBase.h"
#include "wxUIRecord.h"

using namespace foundationtest;

namespace {

// Checks the typed columns of a record, the time stamp that the UI record adds, and the path of a
// value from a handler to UiRecord.ini and back. The first tests work in memory; the later ones
// use a handler without a control, whose LoadUI and SaveUI go through the real file. The home
// folder, an installed copy and a blocked folder provide the starting states.
struct ParseCase {
    const char* text;
    int asInt;
    long asLong;
    bool asBool;
};

// Leading digits count, trailing text is ignored, no digits gives 0.
const ParseCase kParseCases[] = {
    {"12abc", 12, 12, true}, {"abc", 0, 0, false},   {" 7", 7, 7, true},    {"-3x", -3, -3, true},
    {"", 0, 0, false},       {"2", 2, 2, true},      {"true", 0, 0, false}, {"0", 0, 0, false},
    {"1", 1, 1, true},       {"99999999999", 2147483647, 99999999999L, true},
};

// The defaults 77 and true differ from the results for "abc" and "", which shows that a default
// applies to a missing column and not to an unparsable one. The long number is capped at the
// largest int by GetInt but returned whole by GetLong, so this row needs a 64-bit long.
TEST(RecordBase, GettersParseTheStoredText) {
    for (const ParseCase& c : kParseCases) {
        wxRecordBase record;
        record.SetString("v", c.text);
        EXPECT_EQ(c.asInt, record.GetInt("v", 77)) << c.text;
        EXPECT_EQ(c.asLong, record.GetLong("v", 77)) << c.text;
        EXPECT_EQ(c.asBool, record.GetBool("v", true)) << c.text;
    }
    wxRecordBase record;
    EXPECT_EQ(77, record.GetInt("missing", 77));
    EXPECT_EQ("dflt", record.GetString("missing", "dflt"));
    EXPECT_TRUE(record.GetBool("missing", true));
    record.SetString("f", "1.5kg");
    // Parsing stops at the first character that can't belong to the number, so the unit is
    // ignored.
    EXPECT_FLOAT_EQ(1.5f, record.GetFloat("f", 9));
}

TEST(RecordBase, SettersWriteTextAndTypeAndOverwrite) {
    wxRecordBase record;
    record.SetInt("a", -4);
    record.SetLong("b", 123456L);
    record.SetFloat("c", 1.5f);
    record.SetBool("d", true);
    // Replaces the value and the type of an existing column: "a" goes from integer to text, type
    // 1, and the count stays at four.
    record.SetString("a", "over");
    const wxColumnArray columns = record.GetColumns();
    ASSERT_EQ(4u, columns.GetCount());
    std::map<wxString, std::pair<wxString, int>> seen;
    // Collected in a map so that the comparison doesn't depend on column order.
    for (size_t i = 0; i < columns.GetCount(); ++i) seen[columns[i].GetName()] = {columns[i].GetValue(), columns[i].GetType()};
    const std::map<wxString, std::pair<wxString, int>> expected = {
        {"a", {"over", 1}}, {"b", {"123456", 2}}, {"c", {"1.500000", 3}}, {"d", {"1", 4}}};
    EXPECT_EQ(expected, seen);
    wxRecordBase other;
    other.SetString("z", "1");
    other = record;  // replaces every column
    EXPECT_FALSE(other.ExistColumn("z"));
    EXPECT_EQ("over", other.GetString("a"));
    record.Release();
    EXPECT_FALSE(record.ExistColumn("a"));
    EXPECT_EQ("over", other.GetString("a"));  // copies are independent
}

TEST(UIRecord, CopyIsStampedNowAssignmentKeepsTheTime) {
    wxUIRecord source;
    const long now = static_cast<long>(std::time(nullptr));
    // The record was stamped before now was read, so the second may have changed in between: a
    // stamp of 1000 with now at 1001 still passes.
    EXPECT_LE(now - 1, source.GetTime());
    // Sets an obviously old time through the column that GetTime reads. The copy below must get a
    // fresh stamp instead, while assignment must carry the 100 over.
    source.SetLong("BUILD_TIME", 100);
    source.SetString("x", "y");
    const wxUIRecord copy(source);
    EXPECT_LE(now - 1, copy.GetTime());
    EXPECT_EQ("y", copy.GetString("x"));
    wxUIRecord assigned;
    assigned = source;
    EXPECT_EQ(100, assigned.GetTime());
    wxUIRecord empty;
    // Removes the time column as well, so GetTime falls back to 0.
    empty.Release();
    EXPECT_EQ(0, empty.GetTime());
}

/// A handler without a control: it carries one text between record and test.
class TextProbe : public wxUIHandlerBase {
public:
    // The control is null, so the overrides below use the member value in its place.
    explicit TextProbe(const wxString& name) : wxUIHandlerBase(nullptr, name) {}
    wxString value;
    wxUIRecord loaded;

protected:
    void DoLoadUI(const wxUIRecord& record, wxWindow*, const wxString&) override {
        loaded = record;
        value = record.GetString("TEXT_VALUE", "");
    }
    void DoSaveUI(wxUIRecord& record, wxWindow*, const wxString&) override { record.SetString("TEXT_VALUE", value); }
    // Forms the section name together with the handler's name, as in [TEXTCTRL/login].
    wxString DoGetHandlerType() override { return "TEXTCTRL"; }
};

class UiRecordFile : public FoundationTest {};

TEST_F(UiRecordFile, FreshAccountGetsAPrivateConfigFolder) {
    {
        TextProbe probe("login");
        probe.LoadUI();
        EXPECT_EQ("", probe.value);
        probe.value = "alice@example.org";
        probe.SaveUI();
    }
    struct stat st {};
    ASSERT_EQ(0, stat(Home("config").fn_str(), &st));
    // Owner access alone, with no rights for group or others.
    EXPECT_EQ(0700u, st.st_mode & 0777);
    const wxString text = ReadText(Home("config/UiRecord.ini"));
    EXPECT_NE(wxNOT_FOUND, text.Find("[TEXTCTRL/login]\nBUILD_TIME="));
    EXPECT_NE(wxNOT_FOUND, text.Find("TEXT_VALUE=alice@example.org\n"));
}

TEST_F(UiRecordFile, ValuesComeBackAsStoredAndOtherEntriesSurvive) {
    // After C++ unescaping the file holds two backslashes before 40x, and reading turns them into
    // one. This handler takes the text as it is, so \40 doesn't become @ here.
    WriteText(Home("config/UiRecord.ini"),
              "[TEXTCTRL/login]\nBUILD_TIME=1234\nTEXT_VALUE=$HOME/${USER}\\\\40x\nEXTRA=keep me\n"
              "[TEXTCTRL/other]\nTEXT_VALUE=untouched\n");
    TextProbe probe("login");
    probe.LoadUI();
    EXPECT_EQ("$HOME/${USER}\\40x", probe.value);  // no environment expansion
    EXPECT_EQ(1234, probe.loaded.GetTime());     // the stored time replaces the record's own
    EXPECT_EQ("keep me", probe.loaded.GetString("EXTRA"));

    probe.value = "new";
    probe.SaveUI();
    wxIniFileEx ini(Home("config/UiRecord.ini"));
    EXPECT_EQ("new", ini.GetString("TEXTCTRL/login", "TEXT_VALUE"));
    EXPECT_EQ("keep me", ini.GetString("TEXTCTRL/login", "EXTRA"));
    EXPECT_EQ("untouched", ini.GetString("TEXTCTRL/other", "TEXT_VALUE"));
    // The save must replace the old 1234 with the current time; five seconds of slack allow for a
    // slow run.
    EXPECT_LE(static_cast<int>(std::time(nullptr)) - 5, ini.GetInt("TEXTCTRL/login", "BUILD_TIME"));
}

TEST_F(UiRecordFile, ShippedCopyIsSeededAndOnlyTheCopyChanges) {
    const wxString shipped = "[TEXTCTRL/login]\nTEXT_VALUE=seeded\n";
    WriteText(Install("config/UiRecord.ini"), shipped);
    TextProbe probe("login");
    probe.LoadUI();
    EXPECT_EQ("seeded", probe.value);
    probe.value = "changed";
    probe.SaveUI();
    EXPECT_EQ(shipped, ReadText(Install("config/UiRecord.ini")));
    EXPECT_NE(wxNOT_FOUND, ReadText(Home("config/UiRecord.ini")).Find("TEXT_VALUE=changed"));
}

TEST_F(UiRecordFile, FailedSaveIsLoggedOnce) {
    TextProbe probe("login");
    probe.LoadUI();
    // Blocked after the load, so the single log entry comes from the save.
    BlockFolder(Home("config"));
    LogCounter log;
    probe.value = "lost";
    probe.SaveUI();
    EXPECT_EQ(1, log.Count());
}

}  // namespace
