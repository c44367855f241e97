/*
 * Tests the Lanczos-3 kernel, the weights it gives along one axis, and the two-pass resampler. The
 * resampler is checked on constant pictures, on an unchanged size, on step edges along each axis
 * and on bad input. The size pairs cover near one-to-one, enlarging, shrinking, and a single
 * source or target pixel.
 */
#include "Resample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

RgbImage Filled(int w, int h, uint8_t b, uint8_t g, uint8_t r) {
  RgbImage image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Each pixel is written blue, green, red, in the byte order RgbImage keeps.
      uint8_t* p = image.at(x, y);
      p[0] = b;
      p[1] = g;
      p[2] = r;
    }
  return image;
}

// Dark left of column edge, bright from it on.
RgbImage HorizontalStep(int w, int h, int edge) {
  RgbImage image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int ch = 0; ch < 3; ++ch) image.at(x, y)[ch] = x < edge ? 0 : 255;
  return image;
}

struct SizePair {
  int source;
  int target;
};
// The pairs include nearly equal sizes (92 to 89), about 1.5 times larger (362 to 548), shrinking
// to 37%, a one-pixel source (1 to 5), a one-pixel target (5 to 1), and the same size.
const SizePair kSizes[] = {{92, 89}, {362, 364}, {92, 136}, {362, 548}, {100, 37}, {7, 3}, {1, 5}, {5, 1}, {10, 10}};

}  // namespace

TEST(Lanczos3, KernelIsOneAtZeroZeroAtIntegersAndOutsideItsRadius) {
  EXPECT_DOUBLE_EQ(Lanczos3(0.0), 1.0);
  // Sinc is zero at the integers; at 3 and beyond, the kernel is outside its radius.
  for (double x : {1.0, 2.0, -1.0, -2.0, 3.0, 3.5, -4.0}) {
    SCOPED_TRACE(x);
    EXPECT_NEAR(Lanczos3(x), 0.0, 1e-12);
  }
  // Lanczos3(0.5) is sinc(0.5) times sinc(1/6), about 0.64 times 0.95, or about 0.61.
  EXPECT_GT(Lanczos3(0.5), 0.5);
  EXPECT_LT(Lanczos3(1.5), 0.0);  // the negative lobe that keeps edges sharp
  EXPECT_DOUBLE_EQ(Lanczos3(0.7), Lanczos3(-0.7));
}

TEST(LanczosContributions, EveryTargetPixelsWeightsSumToOneAndStayInsideTheSource) {
  for (const SizePair& size : kSizes) {
    SCOPED_TRACE(std::to_string(size.source) + " -> " + std::to_string(size.target));
    std::vector<Contribution> all = LanczosContributions(size.source, size.target);
    ASSERT_EQ(all.size(), static_cast<size_t>(size.target));
    for (const Contribution& c : all) {
      ASSERT_FALSE(c.weights.empty());
      EXPECT_GE(c.first, 0);
      // The last pixel a contribution uses must lie inside the source.
      EXPECT_LE(c.first + static_cast<int>(c.weights.size()), size.source);
      double sum = 0;
      for (double w : c.weights) sum += w;
      // The weights are renormalised, so each set sums to one even near the edges.
      EXPECT_NEAR(sum, 1.0, 1e-9);
    }
  }
}

TEST(LanczosContributions, NoSizeGivesNoContributions) {
  EXPECT_TRUE(LanczosContributions(0, 10).empty());
  EXPECT_TRUE(LanczosContributions(10, 0).empty());
  // A negative size is treated like zero.
  EXPECT_TRUE(LanczosContributions(-3, 10).empty());
}

TEST(ResampleLanczos3, ConstantPictureStaysConstant) {
  for (const SizePair& size : kSizes) {
    SCOPED_TRACE(std::to_string(size.source) + " -> " + std::to_string(size.target));
    // The heights differ from the widths, so each pass works from its own table of contributions.
    RgbImage source = Filled(size.source, size.source + 3, 12, 140, 250);
    RgbImage result = ResampleLanczos3(source, size.target, size.target + 1);
    ASSERT_EQ(result.width, size.target);
    ASSERT_EQ(result.height, size.target + 1);
    for (int y = 0; y < result.height; ++y)
      for (int x = 0; x < result.width; ++x) {
        const uint8_t* p = result.at(x, y);
        // A constant stays exact because the weights sum to one and rounding recovers the original
        // byte.
        ASSERT_EQ(p[0], 12);
        ASSERT_EQ(p[1], 140);
        ASSERT_EQ(p[2], 250);
      }
  }
}

TEST(ResampleLanczos3, SameSizeGivesTheSamePicture) {
  RgbImage source(9, 7);
  // i * 37 % 256 gives neighbouring bytes very different values; at scale 1 each centre falls on a
  // source pixel, where the kernel is 1 and is 0 at every other integer.
  for (size_t i = 0; i < source.pixels.size(); ++i) source.pixels[i] = static_cast<uint8_t>(i * 37 % 256);
  RgbImage result = ResampleLanczos3(source, 9, 7);
  EXPECT_EQ(result.pixels, source.pixels);
}

TEST(ResampleLanczos3, StepKeepsItsEdgePositionWhenShrunkOrStretched) {
  struct Case {
    int width, edge, target;
  } cases[] = {{100, 50, 50}, {100, 50, 40}, {100, 50, 37}, {92, 30, 89}, {92, 30, 136}, {60, 20, 17}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " edge " + std::to_string(c.edge) + " -> " + std::to_string(c.target));
    RgbImage result = ResampleLanczos3(HorizontalStep(c.width, 4, c.edge), c.target, 4);
    // Worked example: a 100-pixel picture with its edge at 50, shrunk to 37, has its edge at 18.5.
    double edge = static_cast<double>(c.edge) * c.target / c.width;  // in target pixels
    for (int x = 0; x < c.target; ++x) {
      double center = x + 0.5;
      int value = result.at(x, 2)[1];
      // Columns within 0.75 pixels of the edge are not checked, which leaves room for the blur
      // across it.
      if (center < edge - 0.75) {
        EXPECT_LT(value, 128) << "column " << x;
      } else if (center > edge + 0.75) {
        EXPECT_GT(value, 128) << "column " << x;
      }
    }
    // Far from the edge the ringing has died out: the flat parts keep their values.
    EXPECT_LE(result.at(0, 0)[0], 2);
    EXPECT_GE(result.at(c.target - 1, 0)[0], 253);
  }
}

TEST(ResampleLanczos3, VerticalPassWorksLikeTheHorizontalOne) {
  RgbImage source(3, 100);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 3; ++x)
      for (int ch = 0; ch < 3; ++ch) source.at(x, y)[ch] = y < 50 ? 0 : 255;
  RgbImage result = ResampleLanczos3(source, 3, 40);
  // The edge falls at 50 * 40 / 100 = 20; rows 18 and 21 have their centres at 18.5 and 21.5, 1.5
  // pixels either side of it.
  EXPECT_LT(result.at(1, 18)[2], 128);
  EXPECT_GT(result.at(1, 21)[2], 128);
}

TEST(ResampleLanczos3, BadInputGivesAnEmptyPicture) {
  RgbImage good = Filled(4, 4, 1, 2, 3);
  EXPECT_TRUE(ResampleLanczos3(RgbImage(), 5, 5).empty());
  EXPECT_TRUE(ResampleLanczos3(good, 0, 5).empty());
  EXPECT_TRUE(ResampleLanczos3(good, 5, -1).empty());
  RgbImage truncated = good;
  // 10 bytes instead of the 48 that 4 x 4 pixels need, so the size check rejects the picture.
  truncated.pixels.resize(10);
  EXPECT_TRUE(ResampleLanczos3(truncated, 5, 5).empty());
}
