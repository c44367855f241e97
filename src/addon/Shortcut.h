#pragma once
// Start-menu shortcuts of the add-on: "<Programs>\Tavrel\<name>.lnk", made by the shell's
// shell-link object and recorded in the add-on log so that the remover can take them away.

#include <string>

#include "Installer.h"
#include "Registry.h"

// The "Programs" value of HKCU ...\Explorer\Shell Folders; empty when there is none.
std::string GetProgramsFolder(Registry& registry);
// name with ".lnk" appended unless it already contains ".lnk" anywhere, in any letter case.
std::string EnsureLinkExtension(const std::string& name);
// A name for a file of the Tavrel folder: not empty, without "\\", "/", ":" or "..".
bool IsPlainLinkName(const std::string& name);
// A shortcut named linkName to target in the Tavrel folder of the Programs menu; the folder
// and the shortcut file are logged. Nothing at all when target is no file, linkName is no plain
// link name or there is no Programs folder. Failures of the shell object are not reported.
void CreateShortcut(Registry& registry, TInstaller& installer, const std::string& target,
                    const std::string& linkName);
