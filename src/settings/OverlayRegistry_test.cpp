/*
 * Checks OverlayRegistry against MemoryRegistry. A random run of changes made directly and through
 * an overlay must give the same result kinds and the same dumps, with the registry below left
 * unchanged. Refusals set on the registry below must show through the overlay. Dump turns
 * everything under kTop into comparable lines, and Seed builds the same starting keys in each
 * registry.
 */
#include "OverlayRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "AnsiText.h"
#include "MemoryRegistry.h"

namespace {

const std::string kTop = "Software\\OverlayTest";

// Everything a registry shows at and below a key: values in enumeration order, subkeys sorted
// (Windows lists subkeys by name).
void Dump(Registry& registry, const std::string& path, std::vector<std::string>* lines) {
  std::unique_ptr<RegKey> key = registry.OpenKey(RegRoot::CurrentUser, path, RegAccess::Read);
  if (!key) return;
  lines->push_back("[" + UpperAscii(path) + "]");
  std::string name;
  RegValue value;
  for (uint32_t i = 0; key->EnumValue(i, &name, &value) == RegStatus::Ok; ++i)
    lines->push_back(name + "=" + std::to_string(value.type) + ":" + ValueAsAnsi(value));
  std::vector<std::string> subkeys;
  key->SubKeyNames(&subkeys);
  // Subkeys are sorted without regard to case because each registry may list them in its own
  // order. Value order is kept, since it is part of what is compared.
  std::sort(subkeys.begin(), subkeys.end(),
            [](const std::string& a, const std::string& b) { return UpperAscii(a) < UpperAscii(b); });
  for (const std::string& subkey : subkeys) Dump(registry, path + "\\" + subkey, lines);
}

std::vector<std::string> Dump(Registry& registry) {
  std::vector<std::string> lines;
  Dump(registry, kTop, &lines);
  return lines;
}

void Seed(Registry& registry) {
  // CreateKey makes A on the way to A\B, and A then gets first and second in that order.
  registry.CreateKey(RegRoot::CurrentUser, kTop + "\\A\\B", RegAccess::All)->SetValue("x", MakeDword(1));
  std::unique_ptr<RegKey> a = registry.OpenKey(RegRoot::CurrentUser, kTop + "\\A", RegAccess::All);
  a->SetValue("first", MakeAnsiString("one"));
  a->SetValue("second", MakeAnsiString("two"));
  registry.CreateKey(RegRoot::CurrentUser, kTop + "\\E", RegAccess::All);
}

}  // namespace

// The same changes, made once to a registry itself and once through an overlay over a copy of
// it, must read back alike at every point; the copy below the overlay never changes.
TEST(OverlayRegistry, ReadsAsTheChangedRegistryWouldAndChangesNothingBelow) {
  MemoryRegistry direct, below;
  Seed(direct);
  Seed(below);
  const std::vector<std::string> untouched = Dump(below);
  OverlayRegistry overlay(below);
  // "a\d" and "X" differ in case from other entries, so matching without regard to case is
  // exercised. "A\B\C", "a\d" and "E\F" do not exist at the start.
  const std::vector<std::string> paths = {"A", "A\\B", "A\\B\\C", "a\\d", "E", "E\\F"};
  const std::vector<std::string> names = {"x", "X", "first", "second", "new"};
  // A fixed seed makes a failing step reproducible by its number.
  std::mt19937 random(20261216);
  auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
  for (int step = 0; step < 3000; ++step) {
    std::string path = kTop + "\\" + pick(paths);
    std::string name = pick(names);
    RegValue value = MakeDword(static_cast<uint32_t>(random() % 5));
    // Operations 1 and 2 both set a value, so sets come twice as often as each other operation.
    int operation = static_cast<int>(random() % 6);
    std::vector<RegStatus::Kind> results;
    for (Registry* registry : {static_cast<Registry*>(&direct), static_cast<Registry*>(&overlay)}) {
      RegStatus status;
      switch (operation) {
        case 0:
          registry->CreateKey(RegRoot::CurrentUser, path, RegAccess::All, &status);
          break;
        case 1:
        case 2:
          if (auto key = registry->OpenKey(RegRoot::CurrentUser, path, RegAccess::All, &status))
            status = key->SetValue(name, value);
          break;
        case 3:
          if (auto key = registry->OpenKey(RegRoot::CurrentUser, path, RegAccess::All, &status))
            status = key->DeleteValue(name);
          break;
        case 4:
          if (auto key = registry->OpenKey(RegRoot::CurrentUser, path, RegAccess::All, &status))
            status = key->DeleteSelf();
          break;
        default:
          // A whole tree is deleted only on steps divisible by ten that draw this operation, so
          // the tree does not stay empty. On other steps status stays Ok for both registries.
          if (step % 10 == 0) status = registry->DeleteTree(RegRoot::CurrentUser, path);
          break;
      }
      results.push_back(status.kind());
    }
    // Only the kinds are compared, not system error codes.
    ASSERT_EQ(results[0], results[1]) << "step " << step << ", operation " << operation << " on " << path;
    if (step % 25 == 0) {
      // Comparing full dumps every 25 steps limits the cost and still points close to the step
      // where the registries first differ.
      ASSERT_EQ(Dump(overlay), Dump(direct)) << "after step " << step;
    }
  }
  EXPECT_EQ(Dump(overlay), Dump(direct));
  EXPECT_EQ(Dump(below), untouched);
}

// What the registry below refuses, the overlay refuses too: a preview must not promise a change
// that the run would not get.
TEST(OverlayRegistry, RefusesWhatTheRegistryBelowRefuses) {
  MemoryRegistry below;
  Seed(below);
  below.Refuse(RegRoot::CurrentUser, kTop + "\\A", MemoryRegistry::kRefuseWrite);
  below.Refuse(RegRoot::CurrentUser, kTop + "\\E", MemoryRegistry::kRefuseOpen);
  OverlayRegistry overlay(below);
  RegStatus status;
  EXPECT_FALSE(overlay.OpenKey(RegRoot::CurrentUser, kTop + "\\A", RegAccess::Write, &status));
  EXPECT_EQ(status, RegStatus::AccessDenied);
  std::unique_ptr<RegKey> readOnly = overlay.OpenKey(RegRoot::CurrentUser, kTop + "\\A", RegAccess::Read);
  ASSERT_TRUE(readOnly);
  // The handle was opened for reading, so Writable refuses it before the registry below is asked.
  EXPECT_EQ(readOnly->SetValue("first", MakeAnsiString("changed")), RegStatus::AccessDenied);
  // E refuses every open below, so even a read open fails with AccessDenied, not NotFound.
  EXPECT_FALSE(overlay.OpenKey(RegRoot::CurrentUser, kTop + "\\E", RegAccess::Read, &status));
  EXPECT_EQ(status, RegStatus::AccessDenied);
  RegValue value;
  EXPECT_EQ(readOnly->QueryValue("first", &value), RegStatus::Ok);
  EXPECT_EQ(ValueAsAnsi(value), "one");
}
