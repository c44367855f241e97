#pragma once
// A Lanczos-3 resampler for 24-bit pictures: two separable passes, each output pixel a
// normalised weighted sum of the source pixels under the (widened, when shrinking) kernel.

#include <cstddef>
#include <cstdint>
#include <vector>

// Pixels top-down, 3 bytes each (blue, green, red, as a 24-bit DIB holds them), rows unpadded.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;

  RgbImage() = default;
  RgbImage(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 3, 0) {}
  bool empty() const { return width <= 0 || height <= 0; }
  uint8_t* at(int x, int y) { return &pixels[(static_cast<size_t>(y) * width + x) * 3]; }
  const uint8_t* at(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 3]; }
};

// sin(pi x)/(pi x) * sin(pi x/3)/(pi x/3) for |x| < 3, else 0.
double Lanczos3(double x);

// The source pixels that make up one target pixel along one axis, and their weights.
struct Contribution {
  int first = 0;                // index of the first source pixel
  std::vector<double> weights;  // one per source pixel from first on; they sum to one
};

// One contribution per target pixel. Source pixels beyond the edges are left out and the
// remaining weights renormalised. Empty when either size is not positive.
std::vector<Contribution> LanczosContributions(int sourceSize, int targetSize);

// The picture resampled to width x height; an empty picture when a size is not positive or
// the source is empty or malformed.
RgbImage ResampleLanczos3(const RgbImage& source, int width, int height);
