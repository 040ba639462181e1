/*
 * Converts between a TPicture and an uncompressed 24-bit BMP byte image: a 14-byte file header, a
 * 40-byte info header, then pixel rows padded to four bytes. SaveBitmap always writes bottom-up
 * blue-green-red rows with a positive height. LoadBitmap checks the signature, bit depth,
 * compression, size and data length before it reads any pixel, and it accepts both row orders.
 * Both rely on the little-endian helpers below.
 */
#include <cstdlib>

#include "vcl/Graphics.h"
#include "vcl/SysUtils.h"

namespace vcl {

namespace {

// Appends the low 16 bits of V, low byte first; any higher bits are dropped.
void Put16(std::vector<uint8_t>& Out, uint32_t V) {
    Out.push_back(static_cast<uint8_t>(V));
    Out.push_back(static_cast<uint8_t>(V >> 8));
}

void Put32(std::vector<uint8_t>& Out, uint32_t V) {
    Put16(Out, V & 0xFFFF);
    Put16(Out, V >> 16);
}

// Reads Bytes bytes starting at At as a little-endian unsigned value, so the bytes 0x36 0 0 0 give
// 54. It does not check bounds, so callers must first make sure Data holds At + Bytes bytes.
uint32_t Get(const std::vector<uint8_t>& Data, size_t At, int Bytes) {
    uint32_t v = 0;
    for (int i = Bytes - 1; i >= 0; --i) v = (v << 8) | Data[At + static_cast<size_t>(i)];
    return v;
}

// Also the pixel offset that SaveBitmap writes, because it places the pixels right after the two
// headers.
constexpr size_t kHeaders = 14 + 40;

// Three bytes per pixel, rounded up to a multiple of four: width 5 gives 15, then 18 & ~3 = 16.
size_t RowBytes(int Width) { return (static_cast<size_t>(Width) * 3 + 3) & ~static_cast<size_t>(3); }

} // namespace

std::vector<uint8_t> SaveBitmap(const TPicture& Picture) {
    const size_t row = RowBytes(Picture.Width());
    const size_t pixels = row * static_cast<size_t>(Picture.Height());
    std::vector<uint8_t> out;
    out.reserve(kHeaders + pixels);
    out.push_back('B');
    out.push_back('M');
    // File size, reserved, pixel offset, then the info header: its size, width, positive height
    // (so rows run bottom-up), one plane, 24 bits, no compression, pixel byte count and four zero
    // fields.
    Put32(out, static_cast<uint32_t>(kHeaders + pixels));
    Put32(out, 0);
    Put32(out, kHeaders);
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(Picture.Width()));
    Put32(out, static_cast<uint32_t>(Picture.Height()));
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);  // BI_RGB
    Put32(out, static_cast<uint32_t>(pixels));
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    // Bottom-up rows of blue, green, red.
    for (int y = Picture.Height() - 1; y >= 0; --y) {
        size_t start = out.size();
        for (int x = 0; x < Picture.Width(); ++x) {
            // A TColor holds red in its low byte and blue in bits 16 to 23, so the bytes are
            // written in the order blue, green, red.
            TColor c = Picture.Pixel(x, y);
            out.push_back(static_cast<uint8_t>((c >> 16) & 0xFF));
            out.push_back(static_cast<uint8_t>((c >> 8) & 0xFF));
            out.push_back(static_cast<uint8_t>(c & 0xFF));
        }
        // Pads the row with zeros out to the four-byte boundary from RowBytes.
        out.resize(start + row, 0);
    }
    return out;
}

TPicture LoadBitmap(const std::vector<uint8_t>& Data) {
    if (Data.size() < kHeaders || Data[0] != 'B' || Data[1] != 'M')
        throw Exception(Format("Invalid bitmap: %d bytes without a bitmap header", {static_cast<long>(Data.size())}));
    // Offsets 10, 18, 22, 28 and 30 hold the pixel offset, width, height, bit count and
    // compression; the size check above keeps these reads inside Data.
    const uint32_t offset = Get(Data, 10, 4);
    const auto width = static_cast<int32_t>(Get(Data, 18, 4));
    const auto height = static_cast<int32_t>(Get(Data, 22, 4));
    const uint32_t bits = Get(Data, 28, 2), compression = Get(Data, 30, 4);
    if (bits != 24 || compression != 0)
        throw Exception(Format("Unsupported bitmap: %d bits per pixel, compression %d",
                               {static_cast<long>(bits), static_cast<long>(compression)}));
    // A negative height means top-down rows. INT32_MIN is refused because std::abs of it
    // overflows.
    if (width < 0 || width > 32768 || height == INT32_MIN || std::abs(height) > 32768)
        throw Exception(Format("Invalid bitmap size %dx%d", {static_cast<long>(width), static_cast<long>(height)}));
    const int h = std::abs(height);
    const size_t row = RowBytes(width);
    // Written so the subtraction cannot underflow. For example, width 5 and height 2 need 2 × 16 =
    // 32 bytes after the offset.
    if (offset > Data.size() || Data.size() - offset < row * static_cast<size_t>(h))
        throw Exception(Format("Invalid bitmap: %d bytes of pixels missing",
                               {static_cast<long>(row * static_cast<size_t>(h) -
                                                  (offset > Data.size() ? 0 : Data.size() - offset))}));
    TPicture picture(width, h, clBlack);
    for (int y = 0; y < h; ++y) {
        // A positive height stores the rows bottom-up.
        size_t at = offset + row * static_cast<size_t>(height > 0 ? h - 1 - y : y);
        for (int x = 0; x < width; ++x, at += 3)
            picture.SetPixel(x, y, static_cast<TColor>(Data[at + 2] | (Data[at + 1] << 8) | (Data[at] << 16)));
    }
    return picture;
}

} // namespace vcl
