#include "TrustedPaths.h"

#include <gtest/gtest.h>

TEST(TrustedPaths, DeviceNamesWithOrWithoutExtension) {
  for (const char* name : {"CON", "con", "Nul.txt", "PRN", "aux.dcu", "COM1", "com9.log", "LPT1", "lpt9", "NUL .txt",
                           "CONIN$", "conout$"})
    EXPECT_TRUE(IsDeviceName(name)) << name;
  for (const char* name : {"CONSOLE", "COM0", "COM10", "LPT", "NULL.txt", "xcon", "Grid.pas", ""})
    EXPECT_FALSE(IsDeviceName(name)) << name;
}

TEST(TrustedPaths, OnlyLocalFilesBelowARecordedFolderMayBeRemoved) {
  const std::vector<std::string> folders = {"C:\\Comps\\Units", "c:\\comps\\Source\\", "D:\\IDE\\Projects\\Bpl",
                                            "C:\\", "", "Lib", "C:\\Comps\\Demos\\..\\..\\Windows", "C:\\Comps\\*"};
  struct Case {
    const char* path;
    bool removable;
  } cases[] = {
      {"C:\\Comps\\Units\\Grid.dcu", true},
      {"c:\\COMPS\\UNITS\\Sub\\Grid.dcu", true},        // case of a to z does not matter
      {"C:\\Comps\\Source\\Grid.pas", true},            // folder logged with its trailing "\"
      {"D:\\IDE\\Projects\\Bpl\\dclGrid.bpl", true},
      {"C:\\Comps\\Units", false},                      // the folder itself is no file below it
      {"C:\\Comps\\UnitsOld\\Grid.dcu", false},         // a sibling with the same beginning
      {"C:\\Comps\\Units\\..\\..\\boot.ini", false},     // climbs out
      {"C:\\Comps\\Units\\..\\Units\\Grid.dcu", false},  // not in its own full form
      {"C:\\Comps\\Units\\.\\Grid.dcu", false},
      {"C:\\Comps\\Units\\\\Grid.dcu", true},      // a root stored with its "\" and joined
      {"C:\\Comps\\Units\\\\..\\Grid.dcu", false},
      {"C:\\Comps\\Units\\Grid.dcu.", false},           // the system drops trailing dots and blanks
      {"C:\\Comps\\Units\\Grid.dcu ", false},
      {"C:\\Comps\\Units\\*.dcu", false},
      {"C:\\Comps\\Units\\Gri?.dcu", false},
      {"C:\\Comps\\Units\\Grid.dcu:secret", false},     // a stream of the file
      {"C:\\Comps\\Units\\NUL", false},
      {"C:\\Comps\\Units\\com1.dcu", false},
      {"C:\\Comps\\Units\\aux\\Grid.dcu", false},
      {"C:\\Comps\\Units/../../x.txt", false},
      {"C:\\Windows\\win.ini", false},                  // below no folder but the drive root and a climbing one
      {"C:\\notes.txt", false},
      {"Grid.dcu", false},
      {"Units\\Grid.dcu", false},
      {"\\Comps\\Units\\Grid.dcu", false},              // the current drive's
      {"\\\\server\\share\\Comps\\Units\\Grid.dcu", false},
      {"\\\\?\\C:\\Comps\\Units\\Grid.dcu", false},
      {"C:Comps\\Units\\Grid.dcu", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsRemovableLoggedFile(c.path, folders), c.removable) << c.path;
  EXPECT_FALSE(IsRemovableLoggedFile("C:\\Comps\\Units\\Grid.dcu", {}));
}

TEST(TrustedPaths, BelowAFolderComparesFullPaths) {
  EXPECT_TRUE(IsBelowFolder("C:\\IDE\\Bin\\dclstd70.bpl", "C:\\IDE\\\\Bin"));
  EXPECT_TRUE(IsBelowFolder("C:\\IDE\\Lib\\..\\Bin\\dclstd70.bpl", "c:\\ide\\bin\\"));
  EXPECT_FALSE(IsBelowFolder("C:\\IDE\\Bin\\..\\Projects\\Bpl\\x.bpl", "C:\\IDE\\Bin"));
  EXPECT_FALSE(IsBelowFolder("C:\\IDE\\Binaries\\x.bpl", "C:\\IDE\\Bin"));
  EXPECT_FALSE(IsBelowFolder("$(DELPHI)\\Bin\\x.bpl", "C:\\IDE\\Bin"));
  EXPECT_FALSE(IsBelowFolder("C:\\IDE\\Bin\\x.bpl", "C:\\"));
}

TEST(TrustedPaths, SamePathComparesFullPathsIgnoringCase) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"C:\\Comps\\Source\\Grid.pas", "C:\\Comps\\Source\\Grid.pas", true},
      {"C:\\Comps\\Source\\Grid.pas", "c:\\COMPS\\source\\GRID.PAS", true},
      {"C:\\IDE\\\\Source\\Grid.pas", "C:\\IDE\\Source\\Grid.pas", true},  // a root joined with its "\"
      {"C:\\Comps\\Units\\..\\Source\\Grid.pas", "C:\\Comps\\Source\\Grid.pas", true},
      {"C:\\Comps\\Source\\Grid.pas", "C:\\Comps\\Source\\Grid.pas.bak", false},
      {"C:\\Comps\\Source\\Grid.pas", "C:\\Comps\\Units\\Grid.pas", false},
      {"C:\\Comps\\Source\\Grid.pas", "D:\\Comps\\Source\\Grid.pas", false},
      {"", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSamePath(c.a, c.b), c.same) << c.a << " | " << c.b;
}

TEST(TrustedPaths, DeleteMasksAndHelpNamesMustNameAProduct) {
  struct Case {
    const char* value;
    bool mask;
    bool help;
  } cases[] = {
      {"NvGrid*.dcu", true, false}, {"NvGrid", true, false},     {"NvGrid.hlp", true, true},
      {"N?Grid.dcu", true, false},  {"*", false, false},         {"*.*", false, false},
      {"?.dcu", false, false},      {"*.dcu", false, false},     {"**?.dcu", false, false},
      {".dcu", false, false},       {".hlp", false, false},      {"NvGrid.", true, false},
      {"..\\x.dcu", false, false},  {"C:\\x.hlp", false, false}, {"sub\\x.hlp", false, false},
      {"", false, false},           {"*.hlp", false, false},     {"Nv*.hlp", true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsSpecificFileMask(c.value), c.mask) << c.value;
    EXPECT_EQ(IsHelpFileName(c.value), c.help) << c.value;
  }
}
