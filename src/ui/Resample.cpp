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

  // Horizontal pass into a wide-range intermediate, then the vertical pass.
  std::vector<Contribution> across = LanczosContributions(source.width, width);
  std::vector<double> middle(static_cast<size_t>(width) * source.height * 3);
  for (int y = 0; y < source.height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Contribution& c = across[x];
      double sum[3] = {0, 0, 0};
      for (size_t k = 0; k < c.weights.size(); ++k) {
        const uint8_t* p = source.at(c.first + static_cast<int>(k), y);
        for (int ch = 0; ch < 3; ++ch) sum[ch] += c.weights[k] * p[ch];
      }
      double* out = &middle[(static_cast<size_t>(y) * width + x) * 3];
      for (int ch = 0; ch < 3; ++ch) out[ch] = sum[ch];
    }
  }

  std::vector<Contribution> down = LanczosContributions(source.height, height);
  RgbImage result(width, height);
  for (int y = 0; y < height; ++y) {
    const Contribution& c = down[y];
    for (int x = 0; x < width; ++x) {
      double sum[3] = {0, 0, 0};
      for (size_t k = 0; k < c.weights.size(); ++k) {
        const double* p = &middle[(static_cast<size_t>(c.first + k) * width + x) * 3];
        for (int ch = 0; ch < 3; ++ch) sum[ch] += c.weights[k] * p[ch];
      }
      uint8_t* out = result.at(x, y);
      for (int ch = 0; ch < 3; ++ch) out[ch] = ToByte(sum[ch]);
    }
  }
  return result;
}
