// HarfBuzz shapes each run at character cluster level, so a mark keeps its own glyph's text and
// only a true ligature gathers several characters. Glyphs are chosen within words, so each
// different word is shaped once: a long document repeats most of its words.
#include "pdf_shaping.hh"

#include <hb.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

namespace quex {
namespace {

struct HbDeleter {
  void operator()(hb_blob_t* b) const { hb_blob_destroy(b); }
  void operator()(hb_face_t* f) const { hb_face_destroy(f); }
  void operator()(hb_font_t* f) const { hb_font_destroy(f); }
  void operator()(hb_buffer_t* b) const { hb_buffer_destroy(b); }
};
template <class T>
using HbPtr = std::unique_ptr<T, HbDeleter>;

struct Run {
  size_t start, end;
  hb_script_t script;
};

hb_script_t script_of(char32_t c) {
  UErrorCode status = U_ZERO_ERROR;
  const UScriptCode code = uscript_getScript(static_cast<UChar32>(c), &status);
  if (U_FAILURE(status) || code == USCRIPT_COMMON || code == USCRIPT_INHERITED) return HB_SCRIPT_COMMON;
  return hb_script_from_string(uscript_getShortName(code), -1);
}

// Runs of one script; common characters (spaces, digits, punctuation) join the run they are in.
std::vector<Run> script_runs(const std::u32string& text) {
  std::vector<Run> runs;
  for (size_t i = 0; i < text.size(); ++i) {
    const hb_script_t s = script_of(text[i]);
    if (runs.empty()) runs.push_back({i, i, s});
    Run& last = runs.back();
    if (s != HB_SCRIPT_COMMON && last.script != HB_SCRIPT_COMMON && s != last.script) runs.push_back({i, i, s});
    else if (last.script == HB_SCRIPT_COMMON) last.script = s;
    runs.back().end = i + 1;
  }
  return runs;
}

using Counts = std::map<unsigned, std::map<std::u32string, int>>;

void shape_run(hb_font_t* font, hb_buffer_t* buffer, const std::u32string& text, const Run& run, Counts& counts) {
  hb_buffer_clear_contents(buffer);
  hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(text.data()), static_cast<int>(text.size()),
                      static_cast<unsigned>(run.start), static_cast<int>(run.end - run.start));
  const hb_script_t script = run.script == HB_SCRIPT_COMMON ? HB_SCRIPT_LATIN : run.script;
  hb_buffer_set_script(buffer, script);
  hb_buffer_set_direction(buffer, hb_script_get_horizontal_direction(script));
  hb_buffer_set_cluster_level(buffer, HB_BUFFER_CLUSTER_LEVEL_CHARACTERS);
  hb_shape(font, buffer, nullptr, 0);
  unsigned n = 0;
  const hb_glyph_info_t* glyphs = hb_buffer_get_glyph_infos(buffer, &n);
  std::vector<unsigned> starts;
  for (unsigned i = 0; i < n; ++i) starts.push_back(glyphs[i].cluster);
  std::sort(starts.begin(), starts.end());
  std::set<unsigned> given;  // a character drawn with several glyphs belongs to the first
  for (unsigned i = 0; i < n; ++i) {
    const unsigned cluster = glyphs[i].cluster;
    if (glyphs[i].codepoint == 0 || !given.insert(cluster).second) continue;
    const auto next = std::upper_bound(starts.begin(), starts.end(), cluster);
    const size_t end = next == starts.end() ? run.end : *next;
    counts[glyphs[i].codepoint][text.substr(cluster, end - cluster)]++;
  }
}

// The different words of `text` (runs between white space).
std::set<std::u32string> words_of(const std::u32string& text) {
  std::set<std::u32string> words;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !u_isUWhiteSpace(static_cast<UChar32>(text[i]))) continue;
    if (i > start) words.insert(text.substr(start, i - start));
    start = i + 1;
  }
  return words;
}

}  // namespace

std::map<unsigned, std::u32string> glyph_texts(const std::string& program, const std::u32string& text) {
  HbPtr<hb_blob_t> blob(
      hb_blob_create(program.data(), static_cast<unsigned>(program.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr));
  HbPtr<hb_face_t> face(hb_face_create(blob.get(), 0));
  if (hb_face_get_glyph_count(face.get()) == 0) return {};
  HbPtr<hb_font_t> font(hb_font_create(face.get()));
  HbPtr<hb_buffer_t> buffer(hb_buffer_create());
  Counts counts;
  for (const std::u32string& word : words_of(text))
    for (const Run& run : script_runs(word)) shape_run(font.get(), buffer.get(), word, run, counts);
  std::map<unsigned, std::u32string> out;
  for (const auto& [glyph, texts] : counts)
    out[glyph] = std::max_element(texts.begin(), texts.end(), [](const auto& a, const auto& b) {
                   return a.second < b.second;
                 })->first;
  return out;
}

}  // namespace quex
