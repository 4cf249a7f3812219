#include "core/html/rtf_keywords.h"

#include <unordered_map>

namespace ambrelo::html::rtf {
namespace {

// The map is a function-local static, so it is built on first use, and C++ runs that
// initialisation once even when several threads call at the same time.
const std::unordered_map<std::string_view, KwInfo>& table() {
  static const std::unordered_map<std::string_view, KwInfo> words = [] {
    // The keys are string_views of string literals, which live for the whole program, so the views
    // in the map never dangle.
    std::unordered_map<std::string_view, KwInfo> t = {
        {"ansicpg", {Kw::Ansicpg}}, {"ansi", {Kw::CharacterSet, 1252}},
        {"mac", {Kw::CharacterSet, 10000}}, {"pc", {Kw::CharacterSet, 437}},
        {"pca", {Kw::CharacterSet, 850}}, {"deff", {Kw::Deff}}, {"uc", {Kw::Uc}}, {"u", {Kw::U}},
        {"bin", {Kw::Bin}}, {"fonttbl", {Kw::Fonttbl}}, {"colortbl", {Kw::Colortbl}},
        {"pict", {Kw::Pict}}, {"object", {Kw::Object}}, {"result", {Kw::Result}},
        {"fldrslt", {Kw::Fldrslt}}, {"field", {Kw::Field}}, {"fldinst", {Kw::Fldinst}},
        {"f", {Kw::F}}, {"fcharset", {Kw::Fcharset}},
        {"cpg", {Kw::Cpg}}, {"red", {Kw::Red}}, {"green", {Kw::Green}}, {"blue", {Kw::Blue}},
        {"plain", {Kw::Plain}}, {"b", {Kw::B}}, {"i", {Kw::I}}, {"ul", {Kw::Ul}},
        {"ulnone", {Kw::UlNone}}, {"fs", {Kw::Fs}}, {"cf", {Kw::Cf}}, {"v", {Kw::Hidden}},
        {"super", {Kw::Super}}, {"sub", {Kw::Sub}}, {"nosupersub", {Kw::NoSuperSub}},
        {"strike", {Kw::Strike}}, {"striked", {Kw::Strike}},
        {"ltrch", {Kw::Ltrch}}, {"rtlch", {Kw::Rtlch}}, {"loch", {Kw::Loch}},
        {"hich", {Kw::Hich}}, {"dbch", {Kw::Dbch}}, {"ab", {Kw::Ab}}, {"ai", {Kw::Ai}},
        {"af", {Kw::Af}}, {"afs", {Kw::Afs}}, {"pard", {Kw::Pard}},
        {"ql", {Kw::Ql}}, {"qr", {Kw::Qr}}, {"qc", {Kw::Qc}}, {"qj", {Kw::Qj}},
        {"qd", {Kw::Qj}}, {"par", {Kw::Par}}, {"sect", {Kw::Par}}, {"line", {Kw::Line}},
        {"page", {Kw::Line}}, {"tab", {Kw::Tab}}, {"cell", {Kw::Cell}},
        {"nestcell", {Kw::Cell}}, {"row", {Kw::Row}}, {"nestrow", {Kw::Row}},
        {"emdash", {Kw::Char, 0x2014}}, {"endash", {Kw::Char, 0x2013}},
        {"bullet", {Kw::Char, 0x2022}}, {"lquote", {Kw::Char, 0x2018}},
        {"rquote", {Kw::Char, 0x2019}}, {"ldblquote", {Kw::Char, 0x201C}},
        {"rdblquote", {Kw::Char, 0x201D}}, {"emspace", {Kw::Char, u' '}},
        {"enspace", {Kw::Char, u' '}}, {"qmspace", {Kw::Char, u' '}},
        {"picw", {Kw::Picw}}, {"pich", {Kw::Pich}}, {"picwgoal", {Kw::Picwgoal}},
        {"pichgoal", {Kw::Pichgoal}}, {"picscalex", {Kw::Picscalex}},
        {"picscaley", {Kw::Picscaley}},
        // Groups whose text is part of the document even after \*.
        {"shppict", {Kw::Transparent}}, {"ud", {Kw::Transparent}},
        {"shp", {Kw::Transparent}},
        {"shprslt", {Kw::Transparent}}, {"pntext", {Kw::Transparent}},
        {"listtext", {Kw::Transparent}},
    };
    // Every kind of underline is an underline to the editor.
    for (const char* ul : {"uld", "uldb", "ulw", "uldash", "uldashd", "uldashdd", "ulwave",
                           "ulhwave", "ululdbwave", "ulth", "ulthd", "ulthdash", "ulthdashd",
                           "ulthdashdd", "ulldash", "ulthldash", "ulhair"})
      t.emplace(ul, KwInfo{Kw::Ul});
    // The reader stores one of these words as the picture's kind only while the current
    // destination is a picture.
    for (const char* kind : {"pngblip", "jpegblip", "emfblip", "wmetafile", "dibitmap",
                             "wbitmap", "macpict", "pmmetafile"})
      t.emplace(kind, KwInfo{Kw::PicKind});
    // The reader turns each of these words into Dest::Skip, and setDest() never leaves Skip inside
    // that group, so all of the group's content is dropped. emplace keeps an entry that already
    // exists, so a word in the literal list keeps its meaning there.
    for (const char* skip :
         {"stylesheet", "info", "header", "headerl", "headerr", "headerf", "footer", "footerl",
          "footerr", "footerf", "footnote", "annotation", "nonshppict", "upr",
          "listtable", "listoverridetable", "revtbl", "rsidtbl", "generator", "themedata",
          "colorschememapping", "datastore", "latentstyles", "xmlnstbl", "pgdsctbl",
          "userprops", "docvar", "template", "ftnsep", "ftnsepc", "aftnsep", "aftnsepc",
          "ftncn", "aftncn", "objdata", "objclass", "objname", "pn", "shpinst", "sp", "xe",
          "tc", "bkmkstart", "bkmkend", "mmathPr", "falt", "panose", "filetbl"})
      t.emplace(skip, KwInfo{Kw::SkipDest});
    return t;
  }();
  return words;
}

}  // namespace

// The lookup uses the string_view itself and builds no string; the name only has to stay alive for
// this call.
KwInfo keyword(std::string_view name) {
  const auto it = table().find(name);
  return it == table().end() ? KwInfo{Kw::Unknown} : it->second;
}

}  // namespace ambrelo::html::rtf
