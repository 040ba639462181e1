// Kestrel's own artwork for the About dialog, drawn in code: the logo and the
// glyphs of the two link buttons (each glyph holds two images side by side,
// the button's face and its disabled look).
#pragma once

#include "vcl/Graphics.h"

namespace KestrelAboutFrm {

// 105 x 33: a kestrel hovering, wings spread.
vcl::TPicture KestrelLogo();
// 32 x 16: an envelope.
vcl::TPicture MailGlyph();
// 32 x 16: a globe.
vcl::TPicture WebGlyph();

} // namespace KestrelAboutFrm
