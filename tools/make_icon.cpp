// Draws the program's icon, the "on air" badge of the main window, and writes it as an .ico file:
// 16, 32 and 48 pixels as 32-bit bitmaps, 256 pixels as PNG, all with an alpha channel. The file in
// app/reporter.ico is this tool's output; a test compares the two.
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Rgba {
  double r = 0, g = 0, b = 0, a = 0;
};

struct Colour {
  int r, g, b;
};

// The badge's geometry at `size` pixels, as the main window draws it: a dark disc with a white rim,
// an orange face with a light rim, a level meter across the middle and a red light on top.
Rgba BadgeAt(double x, double y, double size) {
  const double c = size / 2;
  const double pad = size / 16;
  const double d = std::hypot(x - c, y - c);
  Rgba out;
  auto paint = [&](Colour k) { out = Rgba{k.r / 255.0, k.g / 255.0, k.b / 255.0, 1}; };
  const double outer = c - pad;
  const double inner = c - 3 * pad;
  if (d <= outer) paint({255, 255, 255});
  if (d <= outer - std::max(1.0, size / 40)) paint({30, 20, 50});
  if (d <= inner) paint({255, 200, 120});
  if (d <= inner - std::max(1.0, size / 50)) paint({255, 128, 0});
  static const double kLevels[] = {0.35, 0.6, 0.9, 0.55, 1.0, 0.7, 0.4, 0.8, 0.5, 0.3};
  // Below 32 pixels every other bar, each one whole pixel wide with a pixel between, so none blurs.
  const bool small = size < 32;
  const int every = small ? 2 : 1;
  const int bars = 10 / every;
  const double step = small ? 2 : size / 2 / bars, bar = small ? 1 : step * 2 / 3, height = size / 3;
  const double left = small ? std::floor((size - (2 * bars - 1)) / 2.0 + 0.5) : size / 4;
  for (int i = 0; i < bars; ++i) {
    const double h = height * kLevels[i * every] / 2;
    if (x >= left + i * step && x < left + i * step + bar && std::abs(y - c) <= h) paint({40, 24, 70});
  }
  const double light = std::hypot(x - c, y - 5 * pad);
  if (light <= pad + std::max(0.5, size / 128)) paint({255, 255, 255});
  if (light <= pad) paint({255, 40, 40});
  return out;
}

// Straight (not premultiplied) RGBA rows, top row first; each pixel the mean of 8 × 8 samples.
std::vector<uint8_t> Draw(int size) {
  constexpr int kSamples = 8;
  std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4);
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      Rgba sum;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const Rgba s = BadgeAt(px + (sx + 0.5) / kSamples, py + (sy + 0.5) / kSamples, size);
          sum.r += s.r * s.a, sum.g += s.g * s.a, sum.b += s.b * s.a, sum.a += s.a;
        }
      }
      uint8_t* p = &pixels[(static_cast<size_t>(py) * size + px) * 4];
      const double a = sum.a / (kSamples * kSamples);
      auto channel = [&](double v) { return static_cast<uint8_t>(std::lround(sum.a > 0 ? v / sum.a * 255 : 0)); };
      p[0] = channel(sum.r), p[1] = channel(sum.g), p[2] = channel(sum.b);
      p[3] = static_cast<uint8_t>(std::lround(a * 255));
    }
  }
  return pixels;
}

void Put16(std::string& out, unsigned v) {
  out += static_cast<char>(v & 0xff);
  out += static_cast<char>((v >> 8) & 0xff);
}
void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xffff);
  Put16(out, v >> 16);
}
void Put32Big(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xff);
}

// An icon image as a bitmap: header with the doubled height, BGRA rows bottom-up, then the AND mask
// (a set bit where the pixel is transparent), its rows padded to 32 bits.
std::string BitmapImage(int size, const std::vector<uint8_t>& rgba) {
  const int maskRow = (size + 31) / 32 * 4;
  std::string out;
  Put32(out, 40);
  Put32(out, size);
  Put32(out, size * 2);
  Put16(out, 1);
  Put16(out, 32);
  Put32(out, 0);
  Put32(out, size * size * 4 + maskRow * size);
  for (int i = 0; i < 4; ++i) Put32(out, 0);
  for (int y = size - 1; y >= 0; --y) {
    for (int x = 0; x < size; ++x) {
      const uint8_t* p = &rgba[(static_cast<size_t>(y) * size + x) * 4];
      out += static_cast<char>(p[2]), out += static_cast<char>(p[1]), out += static_cast<char>(p[0]);
      out += static_cast<char>(p[3]);
    }
  }
  for (int y = size - 1; y >= 0; --y) {
    std::string row(maskRow, '\0');
    for (int x = 0; x < size; ++x) {
      if (rgba[(static_cast<size_t>(y) * size + x) * 4 + 3] == 0) row[x / 8] |= static_cast<char>(0x80 >> (x % 8));
    }
    out += row;
  }
  return out;
}

void PngChunk(std::string& out, const char* type, const std::string& data) {
  Put32Big(out, static_cast<uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  out += body;
  Put32Big(out, crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
}

std::string PngImage(int size, const std::vector<uint8_t>& rgba) {
  std::string raw;
  for (int y = 0; y < size; ++y) {
    raw += '\0';  // no filter
    raw.append(reinterpret_cast<const char*>(&rgba[static_cast<size_t>(y) * size * 4]), size * 4);
  }
  uLongf packedSize = compressBound(raw.size());
  std::string packed(packedSize, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                raw.size(), 9) != Z_OK) {
    throw std::runtime_error("compress2 failed");
  }
  packed.resize(packedSize);
  std::string header;
  Put32Big(header, size);
  Put32Big(header, size);
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits per channel, RGBA, deflate, no filter, no interlace
  std::string out = "\x89PNG\r\n\x1a\n";
  PngChunk(out, "IHDR", header);
  PngChunk(out, "IDAT", packed);
  PngChunk(out, "IEND", "");
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_icon FILE.ico\n";
    return 2;
  }
  const int kSizes[] = {16, 32, 48, 256};
  std::vector<std::string> images;
  for (int size : kSizes) {
    const std::vector<uint8_t> rgba = Draw(size);
    images.push_back(size == 256 ? PngImage(size, rgba) : BitmapImage(size, rgba));
  }
  std::string out;
  Put16(out, 0);
  Put16(out, 1);  // an icon
  Put16(out, static_cast<unsigned>(images.size()));
  uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    out += static_cast<char>(kSizes[i] == 256 ? 0 : kSizes[i]);  // 0 means 256
    out += static_cast<char>(kSizes[i] == 256 ? 0 : kSizes[i]);
    out += '\0', out += '\0';  // no palette, reserved
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, static_cast<uint32_t>(images[i].size()));
    Put32(out, offset);
    offset += static_cast<uint32_t>(images[i].size());
  }
  for (const std::string& image : images) out += image;
  std::ofstream file(argv[1], std::ios::binary);
  file << out;
  if (!file.flush()) {
    std::cerr << "make_icon: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
