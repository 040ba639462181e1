/*
 * Maps font family names to installed families, resolves system colours to plain RGB, and keeps
 * pictures as packed pixel buffers. A TPicture holds row-major bytes, three per pixel with red
 * first. Pixel and SetPixel check bounds and throw outside the picture. SetPixel resolves system
 * colours through ColorToRGB. FillRect clips its rectangle and writes through SetPixel, which is
 * how the constructor paints its fill.
 */
#include <algorithm>
#include <cctype>

#include "vcl/Graphics.h"
#include "vcl/SysUtils.h"

namespace vcl {

std::string InstalledFontFamily(const std::string& Name) {
    std::string key;
    // The cast to unsigned char keeps std::tolower defined for bytes above 127.
    for (char ch : Name) key += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // Liberation's families keep the metrics of the fonts they stand for, so
    // text laid out for those fits the same boxes; the dialogs' bitmap sans
    // serif is close to Arial's widths at the small sizes it is used at.
    if (key == "arial" || key == "helvetica" || key == "ms sans serif" || key == "ms shell dlg") return "Liberation Sans";
    if (key == "times new roman") return "Liberation Serif";
    if (key == "courier new" || key == "courier") return "Liberation Mono";
    // Any other name, the empty one included, falls back to DejaVu Sans.
    return "DejaVu Sans";
}

TColor ColorToRGB(TColor Color) {
    // A colour without the clSystemColor bit is already RGB and passes through unchanged.
    if (!(Color & clSystemColor)) return Color;
    switch (Color) {
    case clWindow: return clWhite;
    case clWindowText: return clBlack;
    case clBtnFace: return 0xC8D0D4;
    default: return clBlack;
    }
}

TPicture::TPicture(int Width, int Height, TColor Fill) {
    if (Width < 0 || Height < 0)
        throw Exception(Format("Invalid picture size %dx%d", {Width, Height}));
    FWidth = Width;
    FHeight = Height;
    // Width is widened to size_t first, so the product is computed in size_t; an 18x18 picture
    // takes 972 bytes.
    FRgb.resize(static_cast<size_t>(Width) * Height * 3);
    FillRect(0, 0, Width, Height, Fill);
}

TColor TPicture::Pixel(int X, int Y) const {
    if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight)
        throw Exception(Format("Pixel (%d, %d) lies outside the %dx%d picture", {X, Y, FWidth, FHeight}));
    const uint8_t* p = &FRgb[(static_cast<size_t>(Y) * FWidth + X) * 3];
    // Bytes 0x10, 0x20, 0x30 read back as TColor 0x302010.
    return static_cast<TColor>(p[0] | (p[1] << 8) | (p[2] << 16));
}

void TPicture::SetPixel(int X, int Y, TColor Color) {
    if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight)
        throw Exception(Format("Pixel (%d, %d) lies outside the %dx%d picture", {X, Y, FWidth, FHeight}));
    uint8_t* p = &FRgb[(static_cast<size_t>(Y) * FWidth + X) * 3];
    Color = ColorToRGB(Color);
    p[0] = static_cast<uint8_t>(Color & 0xFF);
    p[1] = static_cast<uint8_t>((Color >> 8) & 0xFF);
    p[2] = static_cast<uint8_t>((Color >> 16) & 0xFF);
}

void TPicture::FillRect(int Left, int Top, int Width, int Height, TColor Color) {
    int x0 = std::max(Left, 0), y0 = std::max(Top, 0);
    // The rectangle is clipped to the picture. Left -3 with Width 5 on an 18-wide picture gives
    // columns 0 and 1. A zero or negative size draws nothing.
    int x1 = std::min(Left + Width, FWidth), y1 = std::min(Top + Height, FHeight);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) SetPixel(x, y, Color);
}

} // namespace vcl
