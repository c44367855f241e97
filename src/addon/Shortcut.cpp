#include "Shortcut.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include "AddOnUtils.h"
#include "AnsiText.h"
#include "PathList.h"
#include "RegistryAccessor.h"
#include "UniqueHandle.h"

namespace {

// The shell's link object, named here as the interfaces are named by __uuidof: the import
// library's table of every GUID the headers know (40 KB) stays out of the program.
constexpr CLSID kShellLink = {0x00021401, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

}  // namespace

std::string GetProgramsFolder(Registry& registry) {
  RegistryAccessor accessor(registry, /*unicodeStrings=*/false, RegAccess::Read);
  accessor.SetRoot(RegRoot::CurrentUser);
  if (!accessor.OpenKey("\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", false))
    return std::string();
  return accessor.ReadString("Programs").value_or(std::string());
}

std::string EnsureLinkExtension(const std::string& name) {
  if (LowerAscii(name).find(".lnk") != std::string::npos) return name;
  return name + ".lnk";
}

bool IsPlainLinkName(const std::string& name) { return IsBareFileName(name); }

void CreateShortcut(Registry& registry, TInstaller& installer, const std::string& target,
                    const std::string& linkName) {
  std::string folder = GetProgramsFolder(registry);
  if (!IsPlainLinkName(linkName) || !IsFile(target) || folder.empty()) return;
  folder += "\\Tavrel";
  ForceDirectories(folder);
  installer.LogDirectory(folder);

  std::string file = EnsureLinkExtension(AddBackslash(folder) + linkName);
  {
    ScopedComInit com;  // first in, last out: the interfaces are released before it ends
    ComPtr<IShellLinkA> link;
    ComPtr<IPersistFile> persist;
    if (SUCCEEDED(CoCreateInstance(kShellLink, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IShellLinkA),
                                   link.put_void()))) {
      link->SetPath(target.c_str());
      link->SetDescription(linkName.c_str());
      link->SetArguments("");
      link->SetWorkingDirectory(ExtractFilePath(target).c_str());
      link->SetShowCmd(SW_SHOWNORMAL);
      if (SUCCEEDED(link->QueryInterface(__uuidof(IPersistFile), persist.put_void())))
        persist->Save(AnsiToWide(file).c_str(), TRUE);
    }
  }
  // Logged also when the save failed: the entry then carries the age of a missing file.
  installer.LogFile(file);
}
