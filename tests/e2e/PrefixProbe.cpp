// Looks into the Wine prefix it runs in, for the end-to-end checks, and starts an uninstall
// entry's command as Windows does.
//
//   PrefixProbe reg HKCU|HKLM KEY       every value and subkey below KEY (32-bit view):
//                                       "[KEY\SUB]" lines, then "name=data" ("dword:N", "hex:..")
//   PrefixProbe files FOLDER            every file and folder below FOLDER, one line each:
//                                       "relative path|hh:mm:ss|attributes" (R H S A D)
//   PrefixProbe state ROOT:KEY... FOLDER...
//                                       everything below each key (HKCU:KEY, HKLM:KEY) and
//                                       folder, one "what|state" line each, as a preview's plan
//                                       names it: "key HKEY_...\KEY", "value [HKEY_...\KEY] NAME",
//                                       "folder PATH", "file PATH"; state is the value's type and
//                                       data, or the file's size, write time and a hash of its
//                                       bytes. Folders named "Temp" or "windows" are left out.
//   The three listings end with a line "#end": output without it is a probe that did not run.
//   PrefixProbe set ROOT:KEY NAME TYPE HEX
//                                       writes the value NAME of the key (made when missing) with
//                                       the type (a number) and the bytes in hex, as "state" shows
//                                       them: a scenario can give the IDE a value of any kind and
//                                       text, whatever the ANSI code page holds
//   PrefixProbe uninstall NAME          runs the UninstallString of the Add/Remove Programs entry
//                                       NAME (HKLM, else HKCU) with CreateProcess, as it is
//                                       stored, and waits for the program to end

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Registry.h"
#include "UniqueHandle.h"
#include "Win32Registry.h"

namespace {

std::string DataText(const RegValue& value) {
  char buffer[16];
  if (value.type == kRegDword && value.data.size() == 4) {
    uint32_t number = value.data[0] | value.data[1] << 8 | value.data[2] << 16 | uint32_t(value.data[3]) << 24;
    return "dword:" + std::to_string(number);
  }
  if (value.type == kRegSz || value.type == kRegExpandSz) return ValueAsAnsi(value);
  std::string hex = "hex(" + std::to_string(value.type) + "):";
  for (uint8_t byte : value.data) {
    snprintf(buffer, sizeof(buffer), "%02x", byte);
    hex += buffer;
  }
  return hex;
}

void DumpKey(Registry& registry, RegRoot root, const std::string& path) {
  auto key = registry.OpenKey(root, path, RegAccess::Read);
  if (!key) return;
  printf("[%s]\n", path.c_str());
  std::string name;
  RegValue value;
  for (uint32_t i = 0; key->EnumValue(i, &name, &value) == RegStatus::Ok; ++i)
    printf("%s=%s\n", name.c_str(), DataText(value).c_str());
  std::vector<std::string> subkeys;
  key->SubKeyNames(&subkeys);
  std::sort(subkeys.begin(), subkeys.end());
  for (const std::string& sub : subkeys) DumpKey(registry, root, path + "\\" + sub);
}

std::string Attributes(DWORD attributes) {
  std::string text;
  if (attributes & FILE_ATTRIBUTE_READONLY) text += 'R';
  if (attributes & FILE_ATTRIBUTE_HIDDEN) text += 'H';
  if (attributes & FILE_ATTRIBUTE_SYSTEM) text += 'S';
  if (attributes & FILE_ATTRIBUTE_ARCHIVE) text += 'A';
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) text += 'D';
  return text;
}

void ListFiles(const std::string& folder, const std::string& relative, std::vector<std::string>* lines) {
  WIN32_FIND_DATAA found;
  UniqueFind find(FindFirstFileA((folder + "\\*").c_str(), &found));
  if (!find) return;
  do {
    std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    FILETIME local;
    SYSTEMTIME time;
    FileTimeToLocalFileTime(&found.ftLastWriteTime, &local);
    FileTimeToSystemTime(&local, &time);
    char when[16];
    snprintf(when, sizeof(when), "%02u:%02u:%02u", time.wHour, time.wMinute, time.wSecond);
    std::string path = relative.empty() ? name : relative + "\\" + name;
    bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    lines->push_back(path + "|" + (isFolder ? std::string("-") : std::string(when)) + "|" +
                     Attributes(found.dwFileAttributes));
    if (isFolder) ListFiles(folder + "\\" + name, path, lines);
  } while (FindNextFileA(find.get(), &found));
}

std::string HexOf(const std::vector<uint8_t>& bytes) {
  std::string hex;
  char buffer[4];
  for (uint8_t byte : bytes) {
    snprintf(buffer, sizeof(buffer), "%02x", byte);
    hex += buffer;
  }
  return hex;
}

void StateOfKey(Registry& registry, RegRoot root, const std::string& path) {
  auto key = registry.OpenKey(root, path, RegAccess::Read);
  if (!key) return;
  const std::string name =
      std::string(root == RegRoot::LocalMachine ? "HKEY_LOCAL_MACHINE\\" : "HKEY_CURRENT_USER\\") + path;
  printf("key %s|\n", name.c_str());
  std::string valueName;
  RegValue value;
  for (uint32_t i = 0; key->EnumValue(i, &valueName, &value) == RegStatus::Ok; ++i)
    printf("value [%s] %s|%u:%s\n", name.c_str(), valueName.empty() ? "@" : valueName.c_str(), value.type,
           HexOf(value.data).c_str());
  std::vector<std::string> subkeys;
  key->SubKeyNames(&subkeys);
  for (const std::string& sub : subkeys) StateOfKey(registry, root, path + "\\" + sub);
}

// FNV-1a over the file's bytes.
uint64_t HashOfFile(const std::string& path) {
  uint64_t hash = 14695981039346656037ull;
  UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) return 0;
  char buffer[65536];
  DWORD read = 0;
  while (ReadFile(file.get(), buffer, sizeof(buffer), &read, nullptr) && read > 0)
    for (DWORD i = 0; i < read; ++i) hash = (hash ^ static_cast<uint8_t>(buffer[i])) * 1099511628211ull;
  return hash;
}

void StateOfFolder(const std::string& folder) {
  WIN32_FIND_DATAA found;
  UniqueFind find(FindFirstFileA((folder + "\\*").c_str(), &found));
  if (!find) return;
  do {
    const std::string name = found.cFileName;
    if (name == "." || name == ".." || _stricmp(name.c_str(), "Temp") == 0 || _stricmp(name.c_str(), "windows") == 0)
      continue;
    const std::string path = folder + "\\" + name;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      printf("folder %s|\n", path.c_str());
      StateOfFolder(path);
    } else {
      printf("file %s|%lu:%lu:%lu:%016llx\n", path.c_str(), found.nFileSizeLow, found.ftLastWriteTime.dwHighDateTime,
             found.ftLastWriteTime.dwLowDateTime, static_cast<unsigned long long>(HashOfFile(path)));
    }
  } while (FindNextFileA(find.get(), &found));
}

RegRoot RootOf(const std::string& name) {
  return name == "HKLM" ? RegRoot::LocalMachine : RegRoot::CurrentUser;
}

// Bytes from their hex digits; false for text that is no whole number of bytes in hex.
bool BytesOfHex(const std::string& hex, std::vector<uint8_t>* bytes) {
  if (hex.size() % 2) return false;
  for (size_t i = 0; i < hex.size(); i += 2) {
    const std::string pair = hex.substr(i, 2);
    if (pair.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
    bytes->push_back(static_cast<uint8_t>(strtoul(pair.c_str(), nullptr, 16)));
  }
  return true;
}

int SetValue(const std::string& where, const std::string& name, const std::string& type, const std::string& hex) {
  RegValue value;
  value.type = static_cast<uint32_t>(strtoul(type.c_str(), nullptr, 10));
  if ((where.compare(0, 5, "HKCU:") != 0 && where.compare(0, 5, "HKLM:") != 0) || !BytesOfHex(hex, &value.data)) {
    fprintf(stderr, "set: no ROOT:KEY or no hex bytes\n");
    return 2;
  }
  Win32Registry registry;
  auto key = registry.CreateKey(RootOf(where.substr(0, 4)), where.substr(5), RegAccess::All);
  if (!key || key->SetValue(name, value) != RegStatus::Ok) {
    fprintf(stderr, "set: %s could not be written\n", name.c_str());
    return 1;
  }
  return 0;
}

int RunUninstall(const std::string& name) {
  Win32Registry registry;
  const std::string key = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + name;
  std::string command;
  for (RegRoot root : {RegRoot::LocalMachine, RegRoot::CurrentUser}) {
    auto open = registry.OpenKey(root, key, RegAccess::Read);
    RegValue value;
    if (open && open->QueryValue("UninstallString", &value) == RegStatus::Ok) {
      command = ValueAsAnsi(value);
      break;
    }
  }
  if (command.empty()) {
    fprintf(stderr, "no UninstallString for %s\n", name.c_str());
    return 1;
  }
  printf("%s\n", command.c_str());
  fflush(stdout);
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  std::vector<char> line(command.begin(), command.end());
  line.push_back('\0');
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    fprintf(stderr, "CreateProcess failed: %lu\n", GetLastError());
    return 1;
  }
  UniqueKernelHandle processHandle(process.hProcess), threadHandle(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exitCode = 1;
  GetExitCodeProcess(process.hProcess, &exitCode);
  return static_cast<int>(exitCode);
}

}  // namespace

int main(int argc, char** argv) {
  std::string command = argc > 1 ? argv[1] : "";
  if (command == "reg" && argc == 4) {
    Win32Registry registry;
    DumpKey(registry, RootOf(argv[2]), argv[3]);
    printf("#end\n");
    return 0;
  }
  if (command == "files" && argc == 3) {
    std::vector<std::string> lines;
    ListFiles(argv[2], "", &lines);
    std::sort(lines.begin(), lines.end());
    for (const std::string& line : lines) printf("%s\n", line.c_str());
    printf("#end\n");
    return 0;
  }
  if (command == "state") {
    Win32Registry registry;
    for (int i = 2; i < argc; ++i) {
      const std::string what = argv[i];
      if (what.compare(0, 5, "HKCU:") == 0 || what.compare(0, 5, "HKLM:") == 0)
        StateOfKey(registry, RootOf(what.substr(0, 4)), what.substr(5));
      else
        StateOfFolder(what);
    }
    printf("#end\n");
    return 0;
  }
  if (command == "set" && argc == 6) return SetValue(argv[2], argv[3], argv[4], argv[5]);
  if (command == "uninstall" && argc == 3) return RunUninstall(argv[2]);
  fprintf(stderr,
          "usage: PrefixProbe reg HKCU|HKLM KEY | files FOLDER | state ROOT:KEY|FOLDER... | set ROOT:KEY NAME TYPE HEX"
          " | uninstall NAME\n");
  return 2;
}
