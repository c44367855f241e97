#pragma once
// The version resource of a packed download, so that Explorer's properties and the download
// dialogs name the product rather than the bare program.

#include <windows.h>

#include <string>

struct PackedVersionInfo {
  std::string product;  // "Norvik Grid"
  std::string version;  // "5.2", "5.2.1.7"
  std::string company;  // empty when not known: no CompanyName then
};

// The VS_VERSIONINFO block: FileDescription "<product> <version> Setup", ProductName,
// ProductVersion, FileVersion, CompanyName when known, in US English / Unicode; the numeric
// versions from the first four numbers of version.
std::string VersionInfoBlock(const PackedVersionInfo& info);

// Writes that block into the program file at path as its version resource (replacing one of the
// same language). ERROR_SUCCESS or the system's error.
DWORD WriteVersionResource(const std::string& path, const PackedVersionInfo& info);
