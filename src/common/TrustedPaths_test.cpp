/*
 * Table tests for the path checks: device names, which logged files a removal may delete, folder
 * containment, the protected floor built by hand and from the running system, path equality, and
 * the name rules for delete masks and help files. Each table runs one call per row and prints the
 * failing input with the failure, so a new rule is one more row.
 */
#include "TrustedPaths.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

TEST(TrustedPaths, DeviceNamesWithOrWithoutExtension) {
  // Extensions and blanks before the dot do not hide a device name, and case is ignored.
  for (const char* name : {"CON", "con", "Nul.txt", "PRN", "aux.dcu", "COM1", "com9.log", "LPT1", "lpt9", "NUL .txt",
                           "CONIN$", "conout$"})
    EXPECT_TRUE(IsDeviceName(name)) << name;
  // Exactly one digit from 1 to 9 must follow COM or LPT, and a name that merely contains a device
  // name is no device.
  for (const char* name : {"CONSOLE", "COM0", "COM10", "LPT", "NULL.txt", "xcon", "Grid.pas", ""})
    EXPECT_FALSE(IsDeviceName(name)) << name;
}

TEST(TrustedPaths, OnlyFilesInFullBelowARecordedFolderMayBeRemoved) {
  // The list mixes usable folders with ones the rules must ignore: a bare drive root, an empty and
  // a relative name, a climbing path, a wildcard, a share root and the two device forms. A file is
  // removable only through the usable ones.
  const std::vector<std::string> folders = {"C:\\Comps\\Units", "c:\\comps\\Source\\", "D:\\IDE\\Projects\\Bpl",
                                            "C:\\", "", "Lib", "C:\\Comps\\Demos\\..\\..\\Windows", "C:\\Comps\\*",
                                            "\\\\server\\share\\Comps", "\\\\server\\root\\", "\\\\?\\C:\\Raw",
                                            "\\\\.\\C:\\Dev"};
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
      // A network share counts as a drive: the same rules below it, its root names no folder.
      {"\\\\server\\share\\Comps\\Units\\Grid.dcu", true},
      {"\\\\SERVER\\Share\\comps\\Grid.dcu", true},
      {"\\\\server\\share\\Comps", false},
      {"\\\\server\\share\\Comps\\..\\Other\\Grid.dcu", false},
      {"\\\\server\\share\\Comps\\Units\\*.dcu", false},
      {"\\\\server\\share\\Comps\\Units\\Grid.dcu:secret", false},
      {"\\\\server\\share\\Comps\\NUL", false},
      {"\\\\server\\share\\Comps\\Grid.dcu.", false},
      {"\\\\server\\share\\CompsOld\\Grid.dcu", false},
      {"\\\\server\\other\\Comps\\Grid.dcu", false},
      {"\\\\other\\share\\Comps\\Grid.dcu", false},
      {"\\\\server\\root\\Grid.dcu", false},
      {"\\\\server\\share\\\\Comps\\Grid.dcu", false},
      {"\\\\?\\C:\\Comps\\Units\\Grid.dcu", false},  // device forms, never a share
      {"\\\\?\\C:\\Raw\\Grid.dcu", false},
      {"\\\\.\\C:\\Dev\\Grid.dcu", false},
      {"\\\\?\\UNC\\server\\share\\Comps\\Grid.dcu", false},
      {"C:Comps\\Units\\Grid.dcu", false},
      {"", false},
  };
  // Each row is judged against the whole folder list.
  for (const Case& c : cases) EXPECT_EQ(IsRemovableLoggedFile(c.path, folders), c.removable) << c.path;
  // With no recorded folders, nothing is removable.
  EXPECT_FALSE(IsRemovableLoggedFile("C:\\Comps\\Units\\Grid.dcu", {}));
}

TEST(TrustedPaths, BelowAFolderComparesFullPaths) {
  // A doubled "\" in the folder and ".." in the path are both resolved before comparing.
  EXPECT_TRUE(IsBelowFolder("C:\\IDE\\Bin\\dclstd70.bpl", "C:\\IDE\\\\Bin"));
  EXPECT_TRUE(IsBelowFolder("C:\\IDE\\Lib\\..\\Bin\\dclstd70.bpl", "c:\\ide\\bin\\"));
  // A path that climbs out of the folder through ".." is judged where it lands.
  EXPECT_FALSE(IsBelowFolder("C:\\IDE\\Bin\\..\\Projects\\Bpl\\x.bpl", "C:\\IDE\\Bin"));
  EXPECT_FALSE(IsBelowFolder("C:\\IDE\\Binaries\\x.bpl", "C:\\IDE\\Bin"));
  // An unexpanded placeholder has no root and lies below nothing.
  EXPECT_FALSE(IsBelowFolder("$(DELPHI)\\Bin\\x.bpl", "C:\\IDE\\Bin"));
  // A drive root is no folder to lie below.
  EXPECT_FALSE(IsBelowFolder("C:\\IDE\\Bin\\x.bpl", "C:\\"));
  EXPECT_TRUE(IsBelowFolder("\\\\srv\\tools\\IDE\\Bin\\x.bpl", "\\\\SRV\\Tools\\IDE\\Bin"));
  // A share root is refused whether or not it has its final "\": without it there is no root at
  // all, and with it the folder is only a root.
  EXPECT_FALSE(IsBelowFolder("\\\\srv\\tools\\IDE\\Bin\\x.bpl", "\\\\srv\\tools"));
  EXPECT_FALSE(IsBelowFolder("\\\\srv\\tools\\IDE\\Bin\\x.bpl", "\\\\srv\\tools\\"));
}

TEST(TrustedPaths, NoLogMovesTheFloor) {
  // Built by hand so that the cases do not depend on the machine running them.
  ProtectedFolders floor;
  floor.system = {"C:\\Windows", "C:\\Windows\\System32", "C:\\Windows\\SysWOW64"};
  floor.shared = {"C:\\Program Files", "C:\\Program Files (x86)", "C:\\ProgramData"};
  // One IDE folder has a trailing "\" and one does not, and both lie inside shared folders, so the
  // rows show that FullFolder treats both forms alike.
  floor.ideFolders = {"C:\\Program Files (x86)\\Borland\\Delphi7\\", "C:\\ProgramData\\Studio\\23.0"};
  // Setting profiles makes the profiles folder and each profile's root protected, along with files
  // directly in them.
  floor.profiles = "C:\\Users";
  struct Case {
    const char* path;
    bool folder;
    bool isProtected;
  } cases[] = {
      {"C:\\Windows\\win.ini", false, true},
      {"c:\\WINDOWS\\system32\\drivers\\x.sys", false, true},
      {"C:\\Windows\\SysWOW64\\dclPelmora.bpl", false, true},
      {"C:\\Windows", true, true},
      {"C:\\Windows\\Temp\\Norvik", true, true},
      {"C:\\Comps\\..\\Windows\\win.ini", false, true},  // judged in full form
      {"C:\\WindowsApps\\x.dll", false, false},
      {"C:\\Program Files\\Other\\x.dll", false, true},
      {"C:\\Program Files", true, true},
      {"C:\\Program Files (x86)\\Other\\Lib", true, true},
      {"C:\\Program Files (x86)\\Borland\\Delphi7\\Lib\\Grid.dcu", false, false},
      {"C:\\Program Files (x86)\\Borland\\Delphi7\\Norvik", true, false},
      {"C:\\Program Files (x86)\\Borland\\Delphi7", true, true},     // the IDE's root itself
      {"C:\\Program Files (x86)\\Borland\\Delphi7Old\\x.dcu", false, true},
      {"C:\\ProgramData\\Vendor\\licence.dat", false, true},
      {"C:\\ProgramData\\Studio\\23.0\\Bpl\\x.bpl", false, false},
      {"C:\\", true, true},
      {"C:\\notes.txt", false, true},
      {"C:\\Comps", true, false},                     // a folder an installation made in a root
      {"C:\\Comps\\Grid.dcu", false, false},
      {"\\\\server\\share\\", true, true},
      {"\\\\server\\share\\notes.txt", false, true},
      {"\\\\server\\share\\Comps\\Grid.dcu", false, false},
      {"C:\\Users", true, true},
      {"C:\\Users\\desktop.ini", false, true},
      {"C:\\Users\\bob", true, true},
      {"C:\\Users\\bob\\NTUSER.DAT", false, true},
      {"C:\\Users\\bob\\Comps", true, false},
      {"C:\\Users\\bob\\Documents\\Comps\\Grid.dcu", false, false},
      {"Grid.dcu", false, true},
      {"", false, true},
  };
  // Each row passes its own folder flag, because a folder directly in a root or a profile's root
  // is allowed where a file is not.
  for (const Case& c : cases) EXPECT_EQ(IsProtectedPath(c.path, floor, c.folder), c.isProtected) << c.path;
}

TEST(TrustedPaths, TheSystemsFloorNamesItsOwnFolders) {
  // Built from the running system with no IDE folders, so anything below Program Files stays
  // protected.
  const ProtectedFolders floor = SystemProtectedFolders({});
  char windows[MAX_PATH];
  // The expected folders come from the same calls SystemProtectedFolders makes, so the test
  // follows whatever folders this machine has.
  ASSERT_NE(GetWindowsDirectoryA(windows, MAX_PATH), 0u);
  char system[MAX_PATH];
  ASSERT_NE(GetSystemDirectoryA(system, MAX_PATH), 0u);
  // Files directly in the Windows and system folders are protected through the system list.
  EXPECT_TRUE(IsProtectedPath(std::string(windows) + "\\win.ini", floor));
  EXPECT_TRUE(IsProtectedPath(std::string(system) + "\\kernel32.dll", floor));
  char programFiles[MAX_PATH];
  ASSERT_TRUE(SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, programFiles)));
  // A vendor folder below Program Files is protected, because no IDE folder was given to make an
  // exception.
  EXPECT_TRUE(IsProtectedPath(std::string(programFiles) + "\\Other\\x.dll", floor));
  char profile[MAX_PATH];
  ASSERT_TRUE(SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_PROFILE, nullptr, SHGFP_TYPE_CURRENT, profile)));
  // A file directly in the profile's root is protected, while a file in a folder below it is not.
  EXPECT_TRUE(IsProtectedPath(std::string(profile) + "\\notes.txt", floor));
  EXPECT_FALSE(IsProtectedPath(std::string(profile) + "\\Comps\\Grid.dcu", floor));
  // The test's own scratch folder lies below the profile: an installation there is removable.
  char temp[MAX_PATH];
  // GetTempPathA's result ends with "\", so the names are appended without one.
  ASSERT_NE(GetTempPathA(MAX_PATH, temp), 0u);
  EXPECT_FALSE(IsProtectedPath(std::string(temp) + "Comps\\Grid.dcu", floor));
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
  // Empty strings have no full form and never name the same file, and a drive letter alone makes
  // two paths differ.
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
  // Every value is checked against both rules. A mask may carry wildcards and needs no extension,
  // while a help name needs a name, an extension and no wildcard. A mask made only of wildcards,
  // or any path with a folder, fails both.
  for (const Case& c : cases) {
    EXPECT_EQ(IsSpecificFileMask(c.value), c.mask) << c.value;
    EXPECT_EQ(IsHelpFileName(c.value), c.help) << c.value;
  }
}
