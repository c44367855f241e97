/*
 * Runs JournalingRegistry over the real Windows registry below a scratch key of HKEY_CURRENT_USER.
 * Each reported change is turned into a log sentence by ChangeSentences, and the lines are
 * gathered for comparison. The tests cover values changed through a write-only key, keys created
 * with their missing parents, a quiet key, and tree deletion. A further test checks how ValueText
 * shows each kind of value.
 */
#include "JournalingRegistry.h"

#include <gtest/gtest.h>

#include "ChangeText.h"
#include "TestSupport.h"
#include "Win32Registry.h"

namespace {

// The real registry below a scratch key, with every report collected.
class JournalingRegistryTest : public ::testing::Test {
 protected:
  Win32Registry real_;
  // Members are built in declaration order. scratch_ needs real_, sentences_ appends to lines_,
  // and journal_ needs real_ and sentences_, so this order must be kept.
  ScratchKey scratch_{real_};
  std::vector<std::string> lines_;
  ChangeSentences sentences_{[this](const std::string& line) { lines_.push_back(line); }};
  JournalingRegistry journal_{real_, sentences_};

  // Path gives a key path below the scratch key; Name gives the same key as the sentences write
  // it, with its root.
  std::string Path(const std::string& below) const { return scratch_.path() + "\\" + below; }
  std::string Name(const std::string& below) const { return "HKEY_CURRENT_USER\\" + Path(below); }
};

}  // namespace

// A key opened for writing alone cannot be read on Windows: what a value held must still be
// reported, and an unchanged value not at all.
TEST_F(JournalingRegistryTest, ReportsEachChangeWithWhatTheValueHeldBefore) {
  // Set through real_, bypassing the journal, so the starting value is not reported.
  ASSERT_TRUE(real_.CreateKey(RegRoot::CurrentUser, Path("Library"), RegAccess::All)
                  ->SetValue("Search Path", MakeAnsiString("$(DELPHI)\\Lib")) == RegStatus::Ok);
  std::unique_ptr<RegKey> key = journal_.OpenKey(RegRoot::CurrentUser, Path("Library"), RegAccess::Write);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->SetValue("Search Path", MakeAnsiString("$(DELPHI)\\Lib;C:\\Comps")), RegStatus::Ok);
  // The same value set again succeeds but adds no line.
  EXPECT_EQ(key->SetValue("Search Path", MakeAnsiString("$(DELPHI)\\Lib;C:\\Comps")), RegStatus::Ok);
  EXPECT_EQ(key->SetValue("Count", MakeDword(3)), RegStatus::Ok);
  EXPECT_EQ(key->DeleteValue("Count"), RegStatus::Ok);
  // A value that never existed gives NotFound and no line.
  EXPECT_EQ(key->DeleteValue("Never there"), RegStatus::NotFound);
  std::string library = Name("Library");
  EXPECT_EQ(lines_, (std::vector<std::string>{
                        "Registry value set: " + library +
                            " \"Search Path\" = \"$(DELPHI)\\Lib;C:\\Comps\" (was \"$(DELPHI)\\Lib\")",
                        "Registry value set: " + library + " \"Count\" = 3 (new)",
                        "Registry value deleted: " + library + " \"Count\" (was 3)",
                    }));
}

TEST_F(JournalingRegistryTest, ReportsKeysCreatedAndDeletedButNotTheQuietOne) {
  journal_.SetQuietKey(RegRoot::CurrentUser, Path("Log"));
  ASSERT_TRUE(journal_.CreateKey(RegRoot::CurrentUser, Path("Palette\\Backup"), RegAccess::All));
  // The key exists already, so nothing is missing and no line is added.
  ASSERT_TRUE(journal_.CreateKey(RegRoot::CurrentUser, Path("Palette"), RegAccess::All));  // exists already
  // Below the quiet Log key: neither Log, Delphi7 nor the File1 value appears in the lines.
  std::unique_ptr<RegKey> log = journal_.CreateKey(RegRoot::CurrentUser, Path("Log\\Delphi7"), RegAccess::All);
  ASSERT_TRUE(log);
  EXPECT_EQ(log->SetValue("File1", MakeAnsiString("C:\\Comps\\a.pas")), RegStatus::Ok);
  EXPECT_EQ(journal_.DeleteTree(RegRoot::CurrentUser, Path("Log")), RegStatus::Ok);
  EXPECT_EQ(journal_.DeleteTree(RegRoot::CurrentUser, Path("Palette")), RegStatus::Ok);
  // The tree is gone by now, so this gives NotFound and no report.
  EXPECT_EQ(journal_.DeleteTree(RegRoot::CurrentUser, Path("Palette")), RegStatus::NotFound);
  // Palette comes before Palette\\Backup because missing keys are reported topmost first.
  EXPECT_EQ(lines_, (std::vector<std::string>{"Registry key created: " + Name("Palette"),
                                              "Registry key created: " + Name("Palette\\Backup"),
                                              "Registry key deleted: " + Name("Palette")}));
}

TEST(ChangeValueText, ShowsEachKindReadably) {
  const unsigned char bytes[] = {0x00, 0x1f, 0xff};
  const wchar_t list[] = L"first\0second\0";
  struct Case {
    RegValue value;
    std::string text;
  } cases[] = {
      {MakeAnsiString("C:\\Comps"), "\"C:\\Comps\""},
      {MakeAnsiString("%BDS%\\Bin", kRegExpandSz), "\"%BDS%\\Bin\""},
      {MakeDword(4294967295u), "4294967295"},
      {MakeBinary(bytes, sizeof bytes), "hex:00,1f,ff"},
      {MakeBinary(list, sizeof list), "hex:66,00,69,00,72,00,73,00,74,00,00,00,73,00,65,00,63,00,6f,00,6e,00,64,"
                                      "00,00,00,00,00"},
  };
  for (const Case& c : cases) EXPECT_EQ(ValueText(c.value), c.text);
  // The same wide text, stored as binary, shows its raw bytes in the case above. Retyped as
  // kRegMultiSz, it is shown as a list of its strings.
  RegValue multi = MakeBinary(list, sizeof list);
  multi.type = kRegMultiSz;
  EXPECT_EQ(ValueText(multi), "[\"first\", \"second\"]");
}
