/*
 * Draws the About dialog's pictures one pixel at a time with three rasterisers (polygon, circle,
 * line) that test pixel centres and clip to the picture. The logo is built back to front, so each
 * later shape paints over what is already there. Each glyph is 32 wide: only its left 16 columns
 * are drawn, and AddDisabledCopy then fills the right half from them.
 */
#include "tests/forms/KestrelArt.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace KestrelAboutFrm {

namespace {

using vcl::TColor;
using vcl::TPicture;

constexpr TColor Chestnut = 0x2D52A0;
constexpr TColor Slate = 0x70605A;
constexpr TColor Dark = 0x302820;

// Fills the polygon (even-odd rule, pixel centres).
void FillPolygon(TPicture& P, const std::vector<std::pair<double, double>>& Points, TColor Color) {
    // Even-odd crossing test at each pixel centre: an edge toggles `inside` when its y-span
    // straddles py and its crossing point lies right of px. Starting j at the last point includes
    // the closing edge. A horizontal edge (yi == yj) never passes the straddle test, so its
    // division is never reached. Every pixel is tested against every edge.
    for (int y = 0; y < P.Height(); ++y)
        for (int x = 0; x < P.Width(); ++x) {
            double px = x + 0.5, py = y + 0.5;
            bool inside = false;
            for (size_t i = 0, j = Points.size() - 1; i < Points.size(); j = i++) {
                auto [xi, yi] = Points[i];
                auto [xj, yj] = Points[j];
                if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) inside = !inside;
            }
            if (inside) P.SetPixel(x, y, Color);
        }
}

// Distance is measured from the pixel centre and R is inclusive. For example, with centre (52.5,
// 10.5), pixel (52, 10) has its centre at distance 0 and is filled.
void FillCircle(TPicture& P, double Cx, double Cy, double R, TColor Color) {
    for (int y = 0; y < P.Height(); ++y)
        for (int x = 0; x < P.Width(); ++x)
            if (std::hypot(x + 0.5 - Cx, y + 0.5 - Cy) <= R) P.SetPixel(x, y, Color);
}

// One pixel per step along the longer axis; integer division truncates. For example, (1,3) to
// (7,8) gives steps = 6, and i = 3 gives x = 1 + 6*3/6 = 4, y = 3 + 5*3/6 = 5. Equal end points
// draw a single pixel, and points outside the picture are skipped.
void Line(TPicture& P, int X0, int Y0, int X1, int Y1, TColor Color) {
    int steps = std::max(std::abs(X1 - X0), std::abs(Y1 - Y0));
    for (int i = 0; i <= steps; ++i) {
        int x = X0 + (steps ? (X1 - X0) * i / steps : 0), y = Y0 + (steps ? (Y1 - Y0) * i / steps : 0);
        if (x >= 0 && y >= 0 && x < P.Width() && y < P.Height()) P.SetPixel(x, y, Color);
    }
}

// The second image: the first in grey, for a disabled button.
void AddDisabledCopy(TPicture& P) {
    // Left-half pixels that hold the RGB value of clBtnFace stay clBtnFace in the copy; every
    // other pixel becomes clGray, so the shape keeps its outline but loses its colours.
    int w = P.Width() / 2;
    for (int y = 0; y < P.Height(); ++y)
        for (int x = 0; x < w; ++x)
            P.SetPixel(w + x, y, P.Pixel(x, y) == vcl::ColorToRGB(vcl::clBtnFace) ? vcl::clBtnFace : vcl::clGray);
}

} // namespace

// The two dark triangles share their first point with the wing tips, so they darken the tips over
// the wings. The head circle overlaps the body's top, and the eye pixels go last so that nothing
// covers them.
TPicture KestrelLogo() {
    TPicture p(105, 33, vcl::clBtnFace);
    // Wings swept back to pointed tips, the body between them, a fanned tail.
    FillPolygon(p, {{50, 14}, {30, 8}, {6, 4}, {26, 14}, {46, 21}}, Slate);
    FillPolygon(p, {{55, 14}, {75, 8}, {99, 4}, {79, 14}, {59, 21}}, Slate);
    FillPolygon(p, {{6, 4}, {16, 6}, {14, 8}}, Dark);
    FillPolygon(p, {{99, 4}, {89, 6}, {91, 8}}, Dark);
    FillPolygon(p, {{47, 12}, {58, 12}, {57, 24}, {48, 24}}, Chestnut);
    FillPolygon(p, {{48, 23}, {57, 23}, {60, 31}, {45, 31}}, Chestnut);
    Line(p, 45, 30, 60, 30, Dark);
    FillCircle(p, 52.5, 10.5, 4.2, Slate);
    p.SetPixel(51, 10, vcl::clBlack);
    p.SetPixel(54, 10, vcl::clBlack);
    return p;
}

// The two diagonals from the top corners stop one column apart (7 and 8) to form the flap. The
// grey copy is made only after all drawing, so it includes the border.
TPicture MailGlyph() {
    TPicture p(32, 16, vcl::clBtnFace);
    p.FillRect(1, 3, 14, 10, vcl::clWhite);
    Line(p, 1, 3, 14, 3, vcl::clNavy);
    Line(p, 1, 12, 14, 12, vcl::clNavy);
    Line(p, 1, 3, 1, 12, vcl::clNavy);
    Line(p, 14, 3, 14, 12, vcl::clNavy);
    Line(p, 1, 3, 7, 8, vcl::clNavy);
    Line(p, 14, 3, 8, 8, vcl::clNavy);
    AddDisabledCopy(p);
    return p;
}

// A radius-7 disk under a radius-6 disk leaves a one-pixel navy rim. The lines are then drawn over
// the fill: a meridian, an equator and two parallels.
TPicture WebGlyph() {
    TPicture p(32, 16, vcl::clBtnFace);
    FillCircle(p, 8, 8, 7, vcl::clNavy);
    FillCircle(p, 8, 8, 6, 0xE0C080);
    Line(p, 8, 1, 8, 14, vcl::clNavy);
    Line(p, 1, 8, 14, 8, vcl::clNavy);
    Line(p, 3, 4, 13, 4, vcl::clNavy);
    Line(p, 3, 12, 13, 12, vcl::clNavy);
    AddDisabledCopy(p);
    return p;
}

} // namespace KestrelAboutFrm
