// Help registration on real files: a temporary folder stands for the IDE's root directory.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <windows.h>

#include "HelpFiles.h"
#include "LibraryInstall.h"
#include "MemoryRegistry.h"
#include "ScriptedInteraction.h"
#include "TestSupport.h"

namespace {

// Joins the two 32-bit halves of the last write time into one count of 100-nanosecond ticks, so
// two readings compare with ==. The call's result is not checked: for a missing file the zeroed
// data reads as 0.
uint64_t WriteTicks(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
  return (uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32) |
         data.ftLastWriteTime.dwLowDateTime;
}

// Each test gets a fresh temporary folder as the IDE's root, a registry held in memory that the
// IDE objects read, and a scripted interaction. HelpFiles works on the real files below the
// folder.
class Help : public testing::Test {
 protected:
  // An IDE whose RootDir is the temporary folder, stored with its trailing "\" as the IDEs do.
  std::unique_ptr<TComponentInstall> Ide(const std::string& name, int32_t version, bool trailingBackslash = true) {
    std::string keyName = name == "BDS" ? "BDS" : name;
    // BDS versions map to a key number of version - 2002, e.g. BDS 2006 reads
    // SOFTWARE\Borland\BDS\4.0. Delphi and BCB use the version itself, e.g. Delphi 7 reads
    // SOFTWARE\Borland\Delphi\7.0.
    int32_t keyNumber = name == "BDS" ? version - 2002 : version;
    std::string baseKey = "SOFTWARE\\Borland\\" + keyName + "\\" + std::to_string(keyNumber) + ".0";
    // RootDir is written before the TComponentInstall is built, and with or without its trailing
    // backslash, so the paths HelpFiles builds can be checked for both forms.
    registry_.CreateKey(RegRoot::LocalMachine, baseKey, RegAccess::All)
        ->SetValue("RootDir", MakeAnsiString(root_.path() + (trailingBackslash ? "\\" : "")));
    // RealDisk makes every edit and deletion land on the files in the temporary folder.
    return std::make_unique<TComponentInstall>(registry_, ui_, SetupEdition::Full, name, version, RealDisk());
  }
  std::string Path(const std::string& relative) const { return root_ / relative; }
  void Write(const std::string& relative, const std::string& content) {
    // A failed ASSERT here returns only from this helper. The test goes on, and its later reads
    // show the failure.
    ASSERT_TRUE(WriteTextFile(Path(relative), content));
  }
  std::string Read(const std::string& relative) const { return ReadTextFile(Path(relative)); }
  bool Exists(const std::string& relative) const { return FileExists(Path(relative)); }
  // An index file as the help system leaves it: hidden, and here read-only too.
  void WriteIndexFile(const std::string& relative) {
    Write(relative, "index");
    // Read-only as well as hidden, so the tests that expect these files gone show that deletion
    // copes with both attributes.
    SetFileAttributesA(Path(relative).c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
  }

  TempDir root_;
  MemoryRegistry registry_;
  ScriptedInteraction ui_;
};

// The expected lists are compared as vectors, so order counts: BCB 3 and 4 list the .ohl first,
// while the others list .cfg or .ohi first. Delphi 1, BCB 2 and BDS 2006 have no files.
TEST_F(Help, ConfigurationFilesByIde) {
  struct Case {
    const char* name;
    int32_t version;
    std::vector<std::string> files;  // below RootDir
  } cases[] = {
      {"Delphi", 1, {}},
      {"Delphi", 2, {"Help\\Delphi2.cfg", "Help\\Delphi2.cnt"}},
      {"Delphi", 3, {"Help\\Delphi3.cfg", "Help\\Delphi3.cnt"}},
      {"Delphi", 4, {"Help\\Delphi4.cfg", "Help\\Delphi4.cnt"}},
      {"Delphi", 5, {"Help\\Delphi5.ohi", "Help\\Delphi5.ohl"}},
      {"Delphi", 6, {"Help\\Delphi6.ohi", "Help\\Delphi6.ohl"}},
      {"Delphi", 7, {"Help\\d7.ohi", "Help\\d7.ohl"}},
      {"BCB", 1, {"Help\\bcbhelp.cfg", "Help\\bcb.cnt"}},
      {"BCB", 2, {}},
      {"BCB", 3, {"Help\\bcb.ohl", "Help\\bcb.ohi"}},
      {"BCB", 4, {"Help\\bcb4.ohl", "Help\\bcb4.ohi"}},
      {"BCB", 5, {"Help\\bcb5.ohi", "Help\\bcb5.ohl"}},
      {"BCB", 6, {"Help\\bcb6.ohi", "Help\\bcb6.ohl"}},
      {"BDS", 2006, {}},
  };
  // Both forms of RootDir must give the same paths, with no doubled or missing backslash.
  for (bool trailingBackslash : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.version) +
                   (trailingBackslash ? " RootDir with \\" : " RootDir without \\"));
      std::vector<std::string> expected;
      // ConfigFiles returns absolute paths, so the relative names are joined to the root here
      // before comparing.
      for (const std::string& file : c.files) expected.push_back(Path(file));
      EXPECT_EQ(HelpFiles(*Ide(c.name, c.version, trailingBackslash)).ConfigFiles(), expected);
    }
  }
  // An IDE that is not installed has no help files of its own.
  MemoryRegistry empty;
  // An empty registry gives no RootDir, so there is nothing to list and Install reports failure.
  TComponentInstall missing(empty, ui_, SetupEdition::Full, "Delphi", 7, RealDisk());
  EXPECT_TRUE(HelpFiles(missing).ConfigFiles().empty());
  EXPECT_FALSE(HelpFiles(missing).Install("Norvik.hlp", "Norvik"));
}

// The older help files: a link added to one file, an index line to the other.
TEST_F(Help, LinkAndIndexFiles) {
  struct Case {
    const char* name;
    int32_t version;
    const char* linkFile;
    const char* indexFile;
    std::vector<std::string> indexFiles;  // the .gid files deleted on success
  } cases[] = {
      {"Delphi", 3, "Help\\Delphi3.cfg", "Help\\Delphi3.cnt", {"Help\\Delphi3.gid", "Help\\Delphi3vcl.gid"}},
      {"Delphi", 4, "Help\\DELPHI4.CFG", "Help\\Delphi4.cnt", {"Help\\Delphi4.gid", "Help\\Delphi4vcl.gid"}},
      {"BCB", 1, "Help\\bcbhelp.cfg", "Help\\bcb.cnt", {"Help\\bcb1.gid"}},
      {"BCB", 3, "Help\\bcb.ohl", "Help\\bcb.ohi", {"Help\\bcb3.gid"}},
      {"BCB", 4, "Help\\bcb4.ohl", "Help\\bcb4.ohi", {"Help\\bcb4.gid"}},
  };
  // The link goes after the last link line. The two empty lines that ended the file before become
  // a single empty line after the new line.
  const std::string linkAfter = "; Help files\r\n:Link vcl.hlp\r\n:LINK Norvik.hlp\r\n\r\n";
  // The index line goes after the last index line and before ":Include", and one empty line is
  // added at the end.
  const std::string indexAfter =
      ":Base main.hlp\r\n:Index Main=main.hlp\r\n:INDEX Norvik=Norvik.hlp\r\n:Include more.toc\r\n\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.version));
    // Each case starts from an empty Help folder, so files from the previous case cannot satisfy
    // its checks.
    RemoveTree(Path("Help"));
    Write(c.linkFile, "; Help files\r\n:Link vcl.hlp\r\n\r\n\r\n");
    Write(c.indexFile, ":Base main.hlp\r\n:Index Main=main.hlp\r\n:Include more.toc\r\n");
    for (const std::string& file : c.indexFiles) WriteIndexFile(file);
    // A .gid that is not one of the IDE's own index files must survive. Deletion is by name, not
    // by extension.
    Write("Help\\other.gid", "kept");
    auto ide = Ide(c.name, c.version);

    EXPECT_TRUE(HelpFiles(*ide).Install("Norvik.hlp", "Norvik"));
    EXPECT_EQ(Read(c.linkFile), linkAfter);
    EXPECT_EQ(Read(c.indexFile), indexAfter);
    for (const std::string& file : c.indexFiles) EXPECT_FALSE(Exists(file)) << file;
    EXPECT_TRUE(Exists("Help\\other.gid"));

    // A second installation finds both lines.
    EXPECT_TRUE(HelpFiles(*ide).Install("Norvik.hlp", "Other title"));
    EXPECT_EQ(Read(c.linkFile), linkAfter);
    EXPECT_EQ(Read(c.indexFile), indexAfter);
  }
}

// Delphi 5 and later, BCB 5 and later: entries go below the marker comment of each file.
TEST_F(Help, MarkerSections) {
  // From these versions on, new lines go directly below the comment line carrying the marker. They
  // use ":Index" and ":Link" and add no trailing empty line.
  struct Case {
    const char* name;
    int32_t version;
    const char* base;
    std::vector<std::string> indexFiles;
  } cases[] = {
      {"Delphi", 5, "Help\\Delphi5", {"Help\\Delphi5.gid", "Help\\Delphi5vcl.gid"}},
      {"Delphi", 6, "Help\\Delphi6", {"Help\\Delphi6.gid", "Help\\Delphi6vcl.gid"}},
      {"Delphi", 7, "Help\\d7", {"Help\\d7.gid", "Help\\d7vcl.gid"}},
      {"BCB", 5, "Help\\bcb5", {"Help\\bcb5.gid"}},
      {"BCB", 6, "Help\\bcb6", {"Help\\bcb6.gid"}},
  };
  // The marker line loses its trailing spaces but keeps the two after ';'. This shows that the
  // rewritten file trims line ends only.
  const std::string ohiAfter =
      "; Main index\r\n:Index Main=main.hlp\r\n;  third-party help files\r\n:Index Norvik=Norvik.hlp\r\n"
      ":Index Other=other.hlp\r\n";
  const std::string ohlAfter = ";Third-Party Help\r\n:Link Norvik.hlp\r\n:Link other.hlp\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.version));
    RemoveTree(Path("Help"));
    const std::string ohi = std::string(c.base) + ".ohi";
    const std::string ohl = std::string(c.base) + ".ohl";
    Write(ohi, "; Main index\r\n:Index Main=main.hlp\r\n;  third-party help files  \r\n:Index Other=other.hlp\r\n");
    Write(ohl, ";Third-Party Help\r\n:Link other.hlp\r\n");
    for (const std::string& file : c.indexFiles) WriteIndexFile(file);
    auto ide = Ide(c.name, c.version);

    EXPECT_TRUE(HelpFiles(*ide).Install("Norvik.hlp", "Norvik"));
    EXPECT_EQ(Read(ohi), ohiAfter);
    EXPECT_EQ(Read(ohl), ohlAfter);
    for (const std::string& file : c.indexFiles) EXPECT_FALSE(Exists(file)) << file;

    // The lines under the markers are found again; nothing is written twice.
    for (const std::string& file : c.indexFiles) WriteIndexFile(file);
    EXPECT_TRUE(HelpFiles(*ide).Install("Norvik.hlp", "Norvik"));
    EXPECT_EQ(Read(ohi), ohiAfter);
    EXPECT_EQ(Read(ohl), ohlAfter);
    for (const std::string& file : c.indexFiles) EXPECT_FALSE(Exists(file)) << file;
  }
}

// Delphi 6 and 7 fall back to the older placement when no line carries the marker.
TEST_F(Help, WithoutAMarkerTheEntriesGoAtTheEndOrAfterTheLastIndexLine) {
  struct Case {
    int32_t version;
    const char* base;
  } cases[] = {{6, "Help\\Delphi6"}, {7, "Help\\d7"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    const std::string ohl = std::string(c.base) + ".ohl";
    const std::string ohi = std::string(c.base) + ".ohi";
    // The test data mixes leading spaces, a trailing tab, an LF-only line end and two trailing
    // empty lines.
    Write(ohl, "  :Link a.hlp\t\r\n:Link b.hlp\n\r\n\r\n");
    Write(ohi, ":Index A=a.hlp\r\n\t:index B = b.hlp\r\n; end\r\n");
    auto ide = Ide("Delphi", c.version);
    EXPECT_TRUE(HelpFiles(*ide).Install("C:\\Norvik\\Help\\Norvik.hlp", "Norvik"));
    // Whitespace around each line is trimmed and every line end becomes CRLF. The new link follows
    // the last link, and the empty lines collapse to one at the end.
    EXPECT_EQ(Read(ohl), ":Link a.hlp\r\n:Link b.hlp\r\n:LINK C:\\Norvik\\Help\\Norvik.hlp\r\n\r\n");
    EXPECT_EQ(Read(ohi),
              ":Index A=a.hlp\r\n:index B = b.hlp\r\n:INDEX Norvik=C:\\Norvik\\Help\\Norvik.hlp\r\n; end\r\n\r\n");
    const std::string linksAfter = Read(ohl);
    const std::string indexAfter = Read(ohi);
    // A second run with the full path finds its own lines by that path and leaves both files
    // unchanged.
    EXPECT_TRUE(HelpFiles(*ide).Install("C:\\Norvik\\Help\\Norvik.hlp", "Norvik"));
    EXPECT_EQ(Read(ohl), linksAfter);
    EXPECT_EQ(Read(ohi), indexAfter);
  }
}

TEST_F(Help, EveryMarkerGetsTheLine) {
  Write("Help\\d7.ohl", "; THIRD-PARTY HELP\r\n:Link a.hlp\r\n;more third-party help\r\n");
  Write("Help\\d7.ohi", "");
  auto ide = Ide("Delphi", 7);
  EXPECT_TRUE(HelpFiles(*ide).Install("Norvik.hlp", "Norvik"));
  EXPECT_EQ(Read("Help\\d7.ohl"),
            "; THIRD-PARTY HELP\r\n:Link Norvik.hlp\r\n:Link a.hlp\r\n;more third-party help\r\n:Link Norvik.hlp\r\n");
  // The empty index file had no marker and no index line.
  EXPECT_EQ(Read("Help\\d7.ohi"), ":INDEX Norvik=Norvik.hlp\r\n\r\n");
}

// When a configuration file is missing, Install fails, keeps the index file, and creates no file.
TEST_F(Help, IndexFilesStayWhenTheDecidingStepFails) {
  struct Case {
    const char* why;
    const char* name;
    int32_t version;
    std::vector<std::string> present;  // configuration files that exist
    const char* indexFile;
  } cases[] = {
      {"Delphi 7 without its link file", "Delphi", 7, {"Help\\d7.ohi"}, "Help\\d7.gid"},
      {"Delphi 3 without its contents file", "Delphi", 3, {"Help\\Delphi3.cfg"}, "Help\\Delphi3.gid"},
      {"BCB 1 without its configuration file", "BCB", 1, {"Help\\bcb.cnt"}, "Help\\bcb1.gid"},
      {"BCB 5 without any file", "BCB", 5, {}, "Help\\bcb5.gid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    RemoveTree(Path("Help"));
    // Each file that exists carries the marker, so its absence is not why the install fails.
    for (const std::string& file : c.present) Write(file, "; THIRD-PARTY HELP\r\n");
    WriteIndexFile(c.indexFile);
    auto ide = Ide(c.name, c.version);
    EXPECT_FALSE(HelpFiles(*ide).Install("Norvik.hlp", "Norvik"));
    EXPECT_TRUE(Exists(c.indexFile));
    // Missing files are never created.
    for (const std::string& file : HelpFiles(*ide).ConfigFiles())
      EXPECT_EQ(FileExists(file),
                std::find_if(c.present.begin(), c.present.end(),
                             [&](const std::string& present) { return Path(present) == file; }) != c.present.end())
          << file;
  }
}

// A directory with the index file's name cannot be deleted as a file, so the result is false.
TEST_F(Help, AnIndexFileThatCannotBeDeletedMakesTheResultFalse) {
  Write("Help\\d7.ohl", "; Third-party help\r\n");
  Write("Help\\d7.ohi", "; Third-party help\r\n");
  ASSERT_TRUE(CreateDirectoryA(Path("Help\\d7.gid").c_str(), nullptr));
  WriteIndexFile("Help\\d7vcl.gid");
  auto ide = Ide("Delphi", 7);
  EXPECT_FALSE(HelpFiles(*ide).Install("Norvik.hlp", "Norvik"));
  // The link is still written, and the other index file is still deleted. A failed deletion does
  // not stop the steps around it.
  EXPECT_EQ(Read("Help\\d7.ohl"), "; Third-party help\r\n:Link Norvik.hlp\r\n");
  EXPECT_FALSE(Exists("Help\\d7vcl.gid"));
}

// The help system rebuilds the index files that registration deleted, naming the help file in
// them; removal deletes them again once it took the help file's lines out.
TEST_F(Help, RemovalDeletesTheIndexFilesThatRegistrationDeleted) {
  struct Case {
    const char* name;
    int32_t version;
    std::vector<std::string> configFiles;
    std::vector<std::string> indexFiles;
  } cases[] = {
      {"Delphi", 3, {"Help\\Delphi3.cfg", "Help\\Delphi3.cnt"}, {"Help\\Delphi3.gid", "Help\\Delphi3vcl.gid"}},
      {"Delphi", 7, {"Help\\d7.ohl", "Help\\d7.ohi"}, {"Help\\d7.gid", "Help\\d7vcl.gid"}},
      {"BCB", 6, {"Help\\bcb6.ohl", "Help\\bcb6.ohi"}, {"Help\\bcb6.gid"}},
  };
  // Uninstall takes the deleting step as a callback. This one deletes by name and reports success
  // as a bool.
  auto remove = [](const std::string& file) { return DeleteFileA(file.c_str()) != 0; };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.version));
    RemoveTree(Path("Help"));
    for (const std::string& file : c.configFiles) Write(file, "; Third-party help\r\n");
    auto ide = Ide(c.name, c.version);
    ASSERT_TRUE(HelpFiles(*ide).Install("Norvik.hlp", "Norvik"));
    // Written after Install deleted them, like the files the help system rebuilds.
    for (const std::string& file : c.indexFiles) WriteIndexFile(file);  // rebuilt by the help system

    // No line names Other.hlp, so nothing is removed and the index files must stay. Deletion
    // follows only lines actually taken out.
    HelpFiles(*ide).Uninstall("Other.hlp", remove);  // nothing of it registered: the index stays
    for (const std::string& file : c.indexFiles) EXPECT_TRUE(Exists(file)) << file;
    HelpFiles(*ide).Uninstall("Norvik.hlp", remove);
    for (const std::string& file : c.indexFiles) EXPECT_FALSE(Exists(file)) << file;
    // Every line naming the help file is gone from each configuration file.
    for (const std::string& file : c.configFiles) EXPECT_EQ(Read(file).find("Norvik.hlp"), std::string::npos) << file;
  }
}

// The result tells a change made from one left alone by design and from one that failed, with
// the system's reason.
TEST_F(Help, TheResultSaysWhatHappenedAndWhy) {
  Write("Help\\d7.ohl", "; Third-party help\r\n");
  Write("Help\\d7.ohi", "; Third-party help\r\n");
  auto delphi = Ide("Delphi", 7);
  // A read-only link file makes the write fail with the system's access-denied code. The attribute
  // is reset right after, so the next Install can edit the file.
  SetFileAttributesA(Path("Help\\d7.ohl").c_str(), FILE_ATTRIBUTE_READONLY);
  IdeChange refused = HelpFiles(*delphi).Install("Norvik.hlp", "Norvik");
  SetFileAttributesA(Path("Help\\d7.ohl").c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(refused.kind, IdeChange::Failed);
  EXPECT_EQ(refused.systemError, static_cast<uint32_t>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(HelpFiles(*delphi).Install("Norvik.hlp", "Norvik").kind, IdeChange::Done);
  // A BDS release takes no file edits at all, so the result is LeftAlone rather than Failed.
  EXPECT_EQ(HelpFiles(*Ide("BDS", 2006)).Install("Norvik.hlp", "Norvik").kind, IdeChange::LeftAlone);
  RemoveTree(Path("Help"));
  // With the Help folder gone, the failure still carries a nonzero system error from the missing
  // files.
  IdeChange missing = HelpFiles(*delphi).Install("Norvik.hlp", "Norvik");
  EXPECT_EQ(missing.kind, IdeChange::Failed);
  EXPECT_NE(missing.systemError, 0u);
}

// For BDS, Install reports false, while AddLink and AddIndex report true without touching any
// file, even one that does not exist. The checks below confirm that no file changed and none was
// created.
TEST_F(Help, ABdsIsLeftAlone) {
  Write("Help\\bcb2006.ohl", "; Third-party help\r\n");
  Write("Help\\d2006.ohl", "; Third-party help\r\n");
  Write("Help\\Norvik.ohl", "  :Link a.hlp\n");
  WriteIndexFile("Help\\bcb2006.gid");
  auto ide = Ide("BDS", 2006);
  EXPECT_FALSE(HelpFiles(*ide).Install("Norvik.hlp", "Norvik"));
  EXPECT_TRUE(HelpFiles(*ide).AddLink(Path("Help\\Norvik.ohl"), "Norvik.hlp"));
  EXPECT_TRUE(HelpFiles(*ide).AddIndex(Path("Help\\Norvik.ohl"), "Norvik.hlp", "Norvik"));
  EXPECT_TRUE(HelpFiles(*ide).AddLink(Path("Help\\missing.ohl"), "Norvik.hlp"));
  EXPECT_EQ(Read("Help\\bcb2006.ohl"), "; Third-party help\r\n");
  EXPECT_EQ(Read("Help\\d2006.ohl"), "; Third-party help\r\n");
  EXPECT_EQ(Read("Help\\Norvik.ohl"), "  :Link a.hlp\n");
  EXPECT_TRUE(Exists("Help\\bcb2006.gid"));
  EXPECT_FALSE(Exists("Help\\missing.ohl"));
  EXPECT_TRUE(HelpFiles(*ide).ConfigFiles().empty());
}

// Each case overwrites the same file, runs one edit, and compares the result and the whole text
// afterwards.
TEST_F(Help, EditingOneFile) {
  struct Case {
    const char* what;
    const char* before;
    std::function<bool(TComponentInstall&, const std::string&)> edit;
    bool result;
    const char* after;
  } cases[] = {
      {"link, file with other line ends and 8-bit text", "a\nb\r\xC4rger \r\n",
       [](TComponentInstall& ide, const std::string& f) { return HelpFiles(ide).AddLink(f, "H.hlp"); }, true,
       "a\r\nb\r\n\xC4rger\r\n:LINK H.hlp\r\n\r\n"},
      {"link into an empty file", "",
       [](TComponentInstall& ide, const std::string& f) { return HelpFiles(ide).AddLink(f, "H.hlp"); }, true,
       ":LINK H.hlp\r\n\r\n"},
      {"link present in another case: not rewritten", "  :link h.HLP \n x \n",
       [](TComponentInstall& ide, const std::string& f) { return HelpFiles(ide).AddLink(f, "H.hlp"); }, true,
       "  :link h.HLP \n x \n"},
      {"index without index lines: trailing empty lines stay before it", "; x\r\n\r\n",
       [](TComponentInstall& ide, const std::string& f) { return HelpFiles(ide).AddIndex(f, "H.hlp", "T"); }, true,
       "; x\r\n\r\n:INDEX T=H.hlp\r\n\r\n"},
      {"index present under another title: not rewritten", ":Index Old = x.hlp \n :INDEX Other=h.hlp\n\n",
       [](TComponentInstall& ide, const std::string& f) { return HelpFiles(ide).AddIndex(f, "H.hlp", "T"); }, true,
       ":Index Old = x.hlp \n :INDEX Other=h.hlp\n\n"},
      {"section without a marker: nothing", "THIRD-PARTY HELP\r\n:Link a.hlp\r\n",
       [](TComponentInstall& ide, const std::string& f) {
         // A line without a leading ';' is no marker, so AddToSection writes nothing and returns
         // false.
         return HelpFiles(ide).AddToSection(f, "THIRD-PARTY HELP", ":Link H.hlp");
       },
       false, "THIRD-PARTY HELP\r\n:Link a.hlp\r\n"},
      {"section line present already", ";third-party help\r\n :link h.hlp\r\n",
       [](TComponentInstall& ide, const std::string& f) {
         // Unlike AddLink, AddToSection returns false when the line is already there.
         return HelpFiles(ide).AddToSection(f, "THIRD-PARTY HELP", ":Link H.hlp");
       },
       false, ";third-party help\r\n :link h.hlp\r\n"},
  };
  auto ide = Ide("Delphi", 7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("Help\\file.txt", c.before);
    EXPECT_EQ(c.edit(*ide, Path("Help\\file.txt")), c.result);
    EXPECT_EQ(Read("Help\\file.txt"), c.after);
  }
}

TEST_F(Help, AddingALinkTwiceLeavesOneAndMissingFilesFail) {
  auto ide = Ide("Delphi", 7);
  Write("Help\\links.ohl", ":Link a.hlp\r\n");
  EXPECT_TRUE(HelpFiles(*ide).AddLink(Path("Help\\links.ohl"), "Norvik.hlp"));
  // The second call finds the line written by the first, still returns true, and adds nothing.
  EXPECT_TRUE(HelpFiles(*ide).AddLink(Path("Help\\links.ohl"), "Norvik.hlp"));
  EXPECT_EQ(Read("Help\\links.ohl"), ":Link a.hlp\r\n:LINK Norvik.hlp\r\n\r\n");

  // Edits on missing files fail, and the checks below confirm they create nothing.
  EXPECT_FALSE(HelpFiles(*ide).AddLink(Path("Help\\missing.ohl"), "Norvik.hlp"));
  EXPECT_FALSE(HelpFiles(*ide).AddIndex(Path("Help\\missing.ohi"), "Norvik.hlp", "Norvik"));
  EXPECT_FALSE(HelpFiles(*ide).AddToSection(Path("Help\\missing.ohi"), "THIRD-PARTY HELP", ":Link Norvik.hlp"));
  EXPECT_FALSE(Exists("Help\\missing.ohl"));
  EXPECT_FALSE(Exists("Help\\missing.ohi"));
  // An empty help file name fails. Delphi 1 and BCB 2 fail too, because they have no configuration
  // files.
  EXPECT_FALSE(HelpFiles(*ide).Install("", "Norvik"));
  EXPECT_FALSE(HelpFiles(*Ide("Delphi", 1)).Install("Norvik.hlp", "Norvik"));
  EXPECT_FALSE(HelpFiles(*Ide("BCB", 2)).Install("Norvik.hlp", "Norvik"));
}

}  // namespace

// Every line naming the file goes, whatever its case or keyword, including the last line, which
// has no line end. The rewritten file uses CRLF throughout, "vcl7.hlp\n" included.
TEST(RemoveHelpLines, DeletesEveryLineNamingTheHelpFile) {
  TempDir temp;
  const std::string config = temp / "d7.ohl";
  ASSERT_TRUE(WriteTextFile(config,
                            ";Borland Help\r\n"
                            ":Link delphi7.hlp\r\n"
                            ":Link norvik.hlp\r\n"
                            ":Index Norvik Components=NORVIK.HLP\r\n"
                            ":Link vcl7.hlp\n"
                            ":Link Norvik.hlp"));
  EXPECT_TRUE(RemoveHelpLines(config, "Norvik.hlp", RealDisk()));
  EXPECT_EQ(ReadTextFile(config), ";Borland Help\r\n:Link delphi7.hlp\r\n:Link vcl7.hlp\r\n");
}

// A line names the help file when its own file name is the value, ignoring case: the part after
// the line's keyword, its last "=" and its last "\". A name that merely contains the value is
// another product's help.
TEST(RemoveHelpLines, TakesOnlyTheLinesWhoseFileNameIsTheValue) {
  TempDir temp;
  const std::string config = temp / "d7.ohl";
  ASSERT_TRUE(WriteTextFile(config,
                            "; Third-Party Help\r\n"
                            ":Link Grid.hlp\r\n"
                            ":Link DBGrid.hlp\r\n"
                            ":LINK C:\\NORVIK\\HELP\\GRID.HLP\r\n"
                            ":Index Grid Reference=grid.hlp\r\n"
                            ":INDEX Grid=MyGrid.hlp\r\n"
                            ":Link Grid.hlp.old\r\n"
                            ":Include Grid.toc\r\n"));
  // The full path is removed by its part after the last "\", and the title line by its part after
  // "=". MyGrid.hlp, Grid.hlp.old and Grid.toc are kept.
  EXPECT_TRUE(RemoveHelpLines(config, "Grid.hlp", RealDisk()));
  EXPECT_EQ(ReadTextFile(config),
            "; Third-Party Help\r\n"
            ":Link DBGrid.hlp\r\n"
            ":INDEX Grid=MyGrid.hlp\r\n"
            ":Link Grid.hlp.old\r\n"
            ":Include Grid.toc\r\n");
}

// An old write time is set first, so any rewrite, even one that only turned the LF ends into CRLF,
// would change the ticks.
TEST(RemoveHelpLines, LeavesAFileWithoutSuchLinesUntouched) {
  TempDir temp;
  const std::string config = temp / "d7.ohi";
  const std::string text = ":Index Delphi=delphi7.hlp\n:Index VCL=vcl7.hlp";  // LF only
  ASSERT_TRUE(WriteTextFile(config, text));
  const FILETIME old = LocalFileTime(2003, 8, 9, 7, 0, 0);
  ASSERT_TRUE(SetLastWriteTime(config, old));
  const uint64_t before = WriteTicks(config);

  EXPECT_FALSE(RemoveHelpLines(config, "Norvik.hlp", RealDisk()));
  EXPECT_FALSE(RemoveHelpLines(config, "", RealDisk()));  // an empty name would match every line
  // A missing file reports false and is not created.
  EXPECT_FALSE(RemoveHelpLines(temp / "missing.cfg", "Norvik.hlp", RealDisk()));
  EXPECT_EQ(ReadTextFile(config), text);
  EXPECT_EQ(WriteTicks(config), before);
  EXPECT_FALSE(FileExists(temp / "missing.cfg"));
}
