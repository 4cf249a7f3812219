#pragma once
// The RTF control words the reader acts on, and what each one means to it.

#include <cstdint>
#include <string_view>

namespace ambrelo::html::rtf {

enum class Kw : std::uint8_t {
  Unknown, Ansicpg, CharacterSet, Deff, Uc, U, Bin,
  Fonttbl, Colortbl, Pict, Object, Result, Field, Fldinst, Fldrslt, Transparent, SkipDest,
  F, Fcharset, Cpg, Red, Green, Blue,
  Plain, B, I, Ul, UlNone, Fs, Cf, Hidden, Super, Sub, NoSuperSub, Strike,
  Ltrch, Rtlch, Loch, Hich, Dbch, Ab, Ai, Af, Afs,
  Pard, Ql, Qr, Qc, Qj,
  Par, Line, Tab, Cell, Row, Char,
  PicKind, Picw, Pich, Picwgoal, Pichgoal, Picscalex, Picscaley,
};

struct KwInfo {
  Kw kw;
  char16_t ch = 0;   // the character of Kw::Char, the code page of Kw::CharacterSet
};

// The meaning of a control word; Kw::Unknown for words the reader ignores.
KwInfo keyword(std::string_view name);

}  // namespace ambrelo::html::rtf
