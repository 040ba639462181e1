// The Graphics unit of the host class library, as far as forms need it:
// colours, fonts and pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vcl {

// 0x00BBGGRR, as the host stores colours.
using TColor = int32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clNavy = 0x800000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clWhite = 0xFFFFFF;
// System colours (the high bit and an index), resolved when drawn.
constexpr TColor clSystemColor = static_cast<TColor>(0x80000000u);
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clBtnFace = clSystemColor | 15;
// The RGB value of a colour; system colours as the classic scheme has them
// (a dialog's face 212,208,200), unknown ones black.
TColor ColorToRGB(TColor Color);

enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
// A set of TFontStyle values.
using TFontStyles = uint8_t;

// A font as the layouts name it. Height below 0 is the character height in
// pixels (what form files store); above 0 it includes the internal leading.
struct TFont {
    std::string Name = "MS Sans Serif";
    int Height = -11;
    TColor Color = clWindowText;
    TFontStyles Style = 0;

    bool operator==(const TFont&) const = default;
};

// The installed font family a layout's font name is drawn with: "Arial" and
// "MS Sans Serif" with Liberation Sans, "Times New Roman" with Liberation
// Serif, "Courier New" with Liberation Mono, any other name with DejaVu Sans.
std::string InstalledFontFamily(const std::string& Name);

// A picture held as 8-bit RGB pixels, rows top to bottom; system colours are
// stored as their RGB values.
class TPicture {
public:
    TPicture() = default;
    TPicture(int Width, int Height, TColor Fill);
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    bool Empty() const { return FWidth == 0 || FHeight == 0; }
    // Raises vcl::Exception naming the point when it lies outside.
    TColor Pixel(int X, int Y) const;
    void SetPixel(int X, int Y, TColor Color);
    // Fills a rectangle, clipped to the picture.
    void FillRect(int Left, int Top, int Width, int Height, TColor Color);
    const std::vector<uint8_t>& Rgb() const { return FRgb; }

private:
    int FWidth = 0;
    int FHeight = 0;
    std::vector<uint8_t> FRgb;
};

// A picture as a Windows bitmap file (24 bits per pixel, uncompressed), the
// form a form file's picture data holds; and back. Reading accepts 24-bit
// uncompressed bitmaps, top-down or bottom-up, and raises vcl::Exception
// naming what is wrong with any other data.
std::vector<uint8_t> SaveBitmap(const TPicture& Picture);
TPicture LoadBitmap(const std::vector<uint8_t>& Data);

} // namespace vcl
