// The dialogs' pictures, drawn by the driver itself as line drawings (no bitmap resources):
// the fork-mount pointing rules, the tube east and west of the pier, the pier foot in each
// hemisphere, the warning sign, the serial-to-network converter's settings and the flip
// questions' traffic lights.
#pragma once

#include <windows.h>

#include <string_view>

namespace zelt::platform::views {

// Draws the picture `name` ("Image_antimeridien", "Image_meridien", "Image_Zenith_Est",
// "Image_Zenith_Ouest", "Image_Pied", "Image_Pied_HemisphereSud", "Image_Avertissement",
// "Image_Convertisseur", "Image_FeuRouge", "Image_FeuVert") scaled into `area` of `dc`, its
// background filling the area. False, drawing nothing, for a name it does not know.
bool DrawPicture(HDC dc, const RECT& area, std::string_view name);

}  // namespace zelt::platform::views
