// cp437.h -- the PC character set (code page 437) to Unicode and back: what
// a CP437 byte looks like on a UTF-8 terminal, and which byte a Unicode
// character the keyboard sends stands for.
#pragma once

#include <string>
#include <string_view>

namespace terminal {

// Converts CP437 text (with ANSI sequences passed through) to UTF-8, as the
// local terminal shows it. Control bytes BEL, BS, TAB, LF, CR and ESC act as
// controls; the other bytes below 32 and 127 are shown as their glyphs.
// An ESC that no sequence character (33..126) follows is shown as its
// glyph, the left arrow, so one Write must hold whole sequences.
std::string Cp437ToUtf8(std::string_view cp437);

// A Unicode code point back to its CP437 byte ('?' when it has none). Code
// points below 127 are themselves.
unsigned char Utf8ToCp437(char32_t codepoint);
// The UTF-8 of a byte's picture, the control bytes' pictures included (a
// blank for 0): what a screen cell holding that byte shows.
std::string Cp437Glyph(unsigned char byte);

}  // namespace terminal
