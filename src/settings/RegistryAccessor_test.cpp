/*
 * Tests RegistryAccessor over a MemoryRegistry. They check how OpenKey joins paths: a leading
 * backslash counts from the root, anything else is relative to the open key. They also check that
 * typed writes read back, that a wrong kind reads as std::nullopt with a message in lastError, and
 * that DeleteKey removes a whole subtree and drops the accessor's open key when that key goes.
 */
#include "RegistryAccessor.h"

#include <gtest/gtest.h>

#include "MemoryRegistry.h"

TEST(RegistryAccessor, PathsCountFromTheRootOrFromTheOpenKey) {
  MemoryRegistry registry;
  RegistryAccessor accessor(registry, true);
  // currentPath is kept without the leading separator that marked the path as absolute.
  ASSERT_TRUE(accessor.OpenKey("\\software\\Calderix", true));
  EXPECT_EQ(accessor.currentPath(), "software\\Calderix");
  // Without a leading backslash the path is appended to the open key's path.
  ASSERT_TRUE(accessor.OpenKey("Norvik\\Install", true));
  EXPECT_EQ(accessor.currentPath(), "software\\Calderix\\Norvik\\Install");
  // A failed open leaves the open key as it was.
  EXPECT_FALSE(accessor.OpenKey("\\software\\Missing", false));
  EXPECT_EQ(accessor.currentPath(), "software\\Calderix\\Norvik\\Install");
  // Changing the root leaves the accessor with no open key.
  accessor.SetRoot(RegRoot::LocalMachine);
  EXPECT_FALSE(accessor.hasOpenKey());
  // The keys were created under the accessor's default root, so the new root holds none of them.
  EXPECT_FALSE(registry.OpenKey(RegRoot::LocalMachine, "software\\Calderix", RegAccess::Read));
}

TEST(RegistryAccessor, TypedValuesRoundTripAndAWrongKindReadsAsNothing) {
  MemoryRegistry registry;
  RegistryAccessor accessor(registry, true);
  ASSERT_TRUE(accessor.OpenKey("\\Software\\T", true));
  accessor.WriteInteger("Count", -3);
  accessor.WriteBool("Flag", true);
  accessor.WriteFloat("Price", 1.5);
  accessor.WriteString("Text", "Data Access");
  accessor.WriteWideString("Wide", L"\u00c4rger");

  EXPECT_EQ(accessor.ReadInteger("Count"), -3);
  EXPECT_EQ(accessor.ReadBool("Flag"), true);
  EXPECT_EQ(accessor.ReadFloat("Price"), 1.5);
  EXPECT_EQ(accessor.ReadString("Text"), "Data Access");
  EXPECT_EQ(accessor.ReadWideString("Wide"), L"\u00c4rger");
  // A float has no registry kind of its own and is stored as raw binary bytes.
  EXPECT_EQ(accessor.ValueType("Price"), kRegBinary);

  // The value exists, so the failure comes from the kind check, and lastError names the value.
  EXPECT_EQ(accessor.ReadInteger("Text"), std::nullopt);
  EXPECT_EQ(accessor.lastError(), "Invalid data type for 'Text'");
  // An integer value read as a float also counts as the wrong kind rather than being converted.
  EXPECT_EQ(accessor.ReadFloat("Count"), std::nullopt);
  EXPECT_EQ(accessor.ReadString("Missing"), std::nullopt);
}

TEST(RegistryAccessor, DeleteKeyTakesTheSubtreeAndClosesItsOwnKey) {
  MemoryRegistry registry;
  RegistryAccessor accessor(registry, false);
  ASSERT_TRUE(accessor.OpenKey("\\Software\\Product\\Log\\Deep", true));
  // Opening the parent makes the key about to be deleted the accessor's own open key.
  accessor.OpenKey("\\Software\\Product\\Log", false);
  EXPECT_TRUE(accessor.DeleteKey("\\Software\\Product\\Log"));
  EXPECT_FALSE(accessor.hasOpenKey());
  EXPECT_FALSE(registry.OpenKey(RegRoot::CurrentUser, "Software\\Product\\Log", RegAccess::Read));
  // Once the subtree is gone, a second delete of the same path fails.
  EXPECT_FALSE(accessor.DeleteKey("\\Software\\Product\\Log"));
}
