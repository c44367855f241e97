/*
 * Tests the version block in two ways: through a packed program, read back with the Windows
 * version API, and directly by its bytes. The fixture writes a medium holding only Setup.ini into
 * a temporary folder. Pack then packs it onto this test program's own module with the given
 * version info. The first test also reopens the packed file to show the payload is still found
 * after the resource was rewritten. The last test checks how version texts become the fixed
 * numbers.
 */
#include "VersionResource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FileSystem.h"
#include "PackedFile.h"
#include "TestSupport.h"

namespace {

// The value Windows reads for name from the file's US English / Unicode string table, or
// "<none>".
std::string VersionString(const std::vector<char>& block, const std::string& name) {
  char* value = nullptr;
  UINT length = 0;
  const std::string query = "\\StringFileInfo\\040904B0\\" + name;
  // VerQueryValueA points into block, and the returned string runs up to its terminator.
  if (!VerQueryValueA(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length) || value == nullptr)
    return "<none>";
  return std::string(value);
}

std::vector<char> FileVersionBlock(const std::string& path) {
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
  std::vector<char> block(size);
  // Empty when the file has no version resource or it cannot be read, which the tests assert
  // against.
  if (size == 0 || !GetFileVersionInfoA(path.c_str(), 0, size, block.data())) block.clear();
  return block;
}

class VersionResourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(WriteTextFile(temp_ / "medium\\Setup.ini", "[Setup]\r\n"));
  }
  std::string Pack(const PackedVersionInfo& info) {
    PackOptions options;
    options.version = info;
    const std::string packed = temp_ / "Packed.exe";
    const PackStatus status = PackMedium(ModulePath(), temp_ / "medium", packed, options);
    EXPECT_TRUE(status.ok()) << PackStatusText(status);
    return packed;
  }
  TempDir temp_;
};

TEST_F(VersionResourceTest, ThePackedProgramNamesTheProductAsWindowsReadsIt) {
  const std::string packed = Pack({"Norvik Grid", "5.2.1", "Pelmora Software"});
  const std::vector<char> block = FileVersionBlock(packed);
  ASSERT_FALSE(block.empty()) << "no version resource";
  EXPECT_EQ(VersionString(block, "FileDescription"), "Norvik Grid 5.2.1 Setup");
  EXPECT_EQ(VersionString(block, "ProductName"), "Norvik Grid");
  EXPECT_EQ(VersionString(block, "ProductVersion"), "5.2.1");
  EXPECT_EQ(VersionString(block, "CompanyName"), "Pelmora Software");

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  // For "5.2.1", 5 and 2 fill the high part, while 1 and the absent fourth number (0) fill the low
  // part.
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00050002u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00010000u);

  PackedFileReader reader;
  const PackStatus status = reader.Open(packed);
  ASSERT_TRUE(status.ok()) << "the payload after the changed program: " << PackStatusText(status);
  ASSERT_EQ(reader.entries().size(), 1u);
  EXPECT_EQ(reader.entries()[0].path, "Setup.ini");
}

TEST_F(VersionResourceTest, AnUnknownCompanyIsLeftOut) {
  const std::vector<char> block = FileVersionBlock(Pack({"Norvik Grid", "5.2", ""}));
  ASSERT_FALSE(block.empty());
  EXPECT_EQ(VersionString(block, "CompanyName"), "<none>");
  EXPECT_EQ(VersionString(block, "FileDescription"), "Norvik Grid 5.2 Setup");
}

TEST(VersionInfoBlockTest, TheFirstFourNumbersOfTheVersionAreTheFixedVersion) {
  struct Case {
    const char* version;
    DWORD high;
    DWORD low;
  };
  const Case cases[] = {
      {"5", 0x00050000, 0},
      {"5.2", 0x00050002, 0},
      {"10.4.2.77", 0x000A0004, 0x0002004D},
      {"2.0.1 beta 3", 0x00020000, 0x00010000},
      {"1.2.3.4.5", 0x00010002, 0x00030004},
      {"", 0, 0},
  };
  for (const Case& c : cases) {
    const std::string block = VersionInfoBlock({"P", c.version, ""});
    // After the 6-byte header and "VS_VERSION_INFO" with its terminator, on a multiple of 4.
    const size_t fixedAt = 40;
    ASSERT_GT(block.size(), fixedAt + 16);
    DWORD high = 0, low = 0;
    // The signature and structure version take the fixed part's first 8 bytes. The file version's
    // high and low halves follow, little-endian as PutDword wrote them.
    memcpy(&high, block.data() + fixedAt + 8, 4);
    memcpy(&low, block.data() + fixedAt + 12, 4);
    EXPECT_EQ(high, c.high) << c.version;
    EXPECT_EQ(low, c.low) << c.version;
  }
}

}  // namespace
