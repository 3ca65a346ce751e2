#pragma once

// The colours in which the field view shows each colour number, as plain
// components, so that programs without the GUI toolkit (the arena's HTML
// pages) draw the field exactly as the window does. The window builds its
// own table from the toolkit's colours; its tests hold the two equal.
namespace tincta {

struct FieldColour {
    int number;
    int red;
    int green;
    int blue;
    int alpha;
};

// Colours 5 and 6 are half-transparent: the view paints on white, so they
// show as light blue and light red.
inline constexpr FieldColour kFieldColours[] = {
    {1, 255, 0, 0, 255},   {2, 0, 255, 0, 255}, {3, 0, 0, 255, 255},
    {4, 255, 255, 0, 255}, {5, 0, 0, 255, 127}, {6, 255, 0, 0, 127},
};

// What lies beneath the cells: the view's pixmap is filled with white.
inline constexpr FieldColour kFieldBackground = {0, 255, 255, 255, 255};

}  // namespace tincta
