#include "Resample.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadius = 3.0;

double Sinc(double x) {
  if (x == 0.0) return 1.0;
  double px = kPi * x;
  return std::sin(px) / px;
}

uint8_t ToByte(double value) {
  value = std::round(value);
  if (value < 0.0) return 0;
  if (value > 255.0) return 255;
  return static_cast<uint8_t>(value);
}

}  // namespace

double Lanczos3(double x) {
  x = std::fabs(x);
  if (x >= kRadius) return 0.0;
  return Sinc(x) * Sinc(x / kRadius);
}

std::vector<Contribution> LanczosContributions(int sourceSize, int targetSize) {
  std::vector<Contribution> result;
  if (sourceSize <= 0 || targetSize <= 0) return result;
  double scale = static_cast<double>(targetSize) / sourceSize;
  // Shrinking stretches the kernel over more source pixels, so that it also filters.
  double stretch = scale < 1.0 ? scale : 1.0;
  double support = kRadius / stretch;
  result.resize(targetSize);
  for (int i = 0; i < targetSize; ++i) {
    double center = (i + 0.5) / scale - 0.5;
    int first = std::max(0, static_cast<int>(std::ceil(center - support)));
    int last = std::min(sourceSize - 1, static_cast<int>(std::floor(center + support)));
    Contribution& c = result[i];
    double sum = 0.0;
    for (int j = first; j <= last; ++j) {
      double w = Lanczos3((j - center) * stretch);
      c.weights.push_back(w);
      sum += w;
    }
    c.first = first;
    // Trim zero weights at both ends so that the spans stay short.
    while (!c.weights.empty() && c.weights.back() == 0.0) c.weights.pop_back();
    size_t lead = 0;
    while (lead < c.weights.size() && c.weights[lead] == 0.0) ++lead;
    c.weights.erase(c.weights.begin(), c.weights.begin() + lead);
    c.first += static_cast<int>(lead);
    if (c.weights.empty() || sum == 0.0) {
      // Cannot happen for a kernel centred inside the source; keep the nearest pixel.
      c.first = std::clamp(static_cast<int>(std::lround(center)), 0, sourceSize - 1);
      c.weights.assign(1, 1.0);
      continue;
    }
    for (double& w : c.weights) w /= sum;
  }
  return result;
}

RgbImage ResampleLanczos3(const RgbImage& source, int width, int height) {
  if (source.empty() || width <= 0 || height <= 0) return {};
  if (source.pixels.size() != static_cast<size_t>(source.width) * source.height * 3) return {};

  // Horizontal pass into a wide-range intermediate, then the vertical pass, which adds whole
  // rows of it: each target row is a weighted sum of a few of its rows. Single precision is
  // ample for 8-bit channels and halves the memory the passes walk through.
  const std::vector<Contribution> across = LanczosContributions(source.width, width);
  const size_t rowValues = static_cast<size_t>(width) * 3;
  std::vector<float> middle(rowValues * source.height);
  for (int y = 0; y < source.height; ++y) {
    const uint8_t* row = source.at(0, y);
    float* out = &middle[rowValues * y];
    for (const Contribution& c : across) {
      const uint8_t* p = row + static_cast<size_t>(c.first) * 3;
      float blue = 0, green = 0, red = 0;
      for (double weight : c.weights) {
        const float w = static_cast<float>(weight);
        blue += w * p[0];
        green += w * p[1];
        red += w * p[2];
        p += 3;
      }
      *out++ = blue;
      *out++ = green;
      *out++ = red;
    }
  }

  const std::vector<Contribution> down = LanczosContributions(source.height, height);
  RgbImage result(width, height);
  std::vector<float> sum(rowValues);
  for (int y = 0; y < height; ++y) {
    const Contribution& c = down[y];
    std::fill(sum.begin(), sum.end(), 0.0f);
    for (size_t k = 0; k < c.weights.size(); ++k) {
      const float w = static_cast<float>(c.weights[k]);
      const float* in = &middle[rowValues * (c.first + k)];
      for (size_t i = 0; i < rowValues; ++i) sum[i] += w * in[i];
    }
    uint8_t* out = result.at(0, y);
    for (size_t i = 0; i < rowValues; ++i) out[i] = ToByte(sum[i]);
  }
  return result;
}
