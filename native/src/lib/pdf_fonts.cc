// The glyphs come from the pages' own text operators (and those of their form XObjects): with
// the identity map a CID font's two-byte codes are glyph ids. The font program is cut with
// HarfBuzz keeping glyph ids, so neither the pages' codes nor the widths change. Anything that
// cannot be read with certainty leaves every font whole.
#include "pdf_fonts.hh"

#include <hb-subset.h>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace quex {
namespace {

using QOH = QPDFObjectHandle;

// The font program behind a Type 0 font over a TrueType CID font with the identity map.
QOH truetype_program(QOH font) {
  if (!font.isDictionary() || !font.getKey("/Subtype").isNameAndEquals("/Type0")) return {};
  QOH kids = font.getKey("/DescendantFonts");
  if (!kids.isArray() || kids.getArrayNItems() != 1) return {};
  QOH cid = kids.getArrayItem(0);
  if (!cid.getKey("/Subtype").isNameAndEquals("/CIDFontType2") || !cid.getKey("/CIDToGIDMap").isNameAndEquals("/Identity"))
    return {};
  QOH file = cid.getKey("/FontDescriptor").getKey("/FontFile2");
  return file.isStream() ? file : QOH();
}

struct Usage {
  std::map<QPDFObjGen, std::pair<QOH, std::set<unsigned>>> programs;
  bool certain = true;
};

// Follows one content stream: the font chosen with Tf (saved and restored with q/Q) and the
// glyph codes every text operator shows with it.
class GlyphCollector : public QOH::ParserCallbacks {
 public:
  GlyphCollector(QOH fonts, Usage& usage) : fonts_(fonts), usage_(usage) {}

  void handleObject(QOH obj, size_t, size_t) override {
    if (!obj.isOperator()) {
      operands_.push_back(obj);
      return;
    }
    const std::string op = obj.getOperatorValue();
    if (op == "q") {
      saved_.push_back(current_);
    } else if (op == "Q" && !saved_.empty()) {
      current_ = saved_.back();
      saved_.pop_back();
    } else if (op == "Tf" && operands_.size() >= 2 && operands_[0].isName()) {
      current_ = choose(operands_[0].getName());
    } else if ((op == "Tj" || op == "'" || op == "\"") && !operands_.empty()) {
      show(operands_.back());
    } else if (op == "TJ" && !operands_.empty() && operands_.back().isArray()) {
      for (QOH item : operands_.back().aitems()) show(item);
    }
    operands_.clear();
  }
  void handleEOF() override {}

 private:
  std::set<unsigned>* choose(const std::string& name) {
    QOH font = fonts_.isDictionary() ? fonts_.getKey(name) : QOH();
    QOH file = truetype_program(font);
    if (!file.isInitialized()) return nullptr;
    return &usage_.programs.try_emplace(file.getObjGen(), file, std::set<unsigned>{0}).first->second.second;
  }
  void show(QOH text) {
    if (!text.isString()) return;
    // Text shown before any font, or in a font chosen by a name we could not resolve: unsure.
    if (!current_) return;
    const std::string bytes = text.getStringValue();
    if (bytes.size() % 2) usage_.certain = false;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
      current_->insert(static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << 8 | static_cast<unsigned char>(bytes[i + 1]));
  }

  QOH fonts_;
  Usage& usage_;
  std::vector<QOH> operands_;
  std::set<unsigned>* current_ = nullptr;
  std::vector<std::set<unsigned>*> saved_;
};

QOH fonts_of(QOH holder, QOH fallback) {
  QOH resources = holder.getKey("/Resources");
  QOH fonts = resources.isDictionary() ? resources.getKey("/Font") : QOH();
  return fonts.isDictionary() ? fonts : fallback;
}

Usage glyph_usage(QPDF& pdf) {
  Usage usage;
  try {
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
      QOH page_fonts = page.getAttribute("/Resources", false).isDictionary()
                           ? page.getAttribute("/Resources", false).getKey("/Font")
                           : QOH();
      GlyphCollector on_page(page_fonts, usage);
      page.parseContents(&on_page);
      page.forEachFormXObject(true, [&](QOH& form, QOH&, std::string const&) {
        GlyphCollector in_form(fonts_of(form.getDict(), page_fonts), usage);
        QPDFPageObjectHelper(form).parseContents(&in_form);
      });
    }
  } catch (const std::exception&) {
    usage.certain = false;
  }
  return usage;
}

struct HbDeleter {
  void operator()(hb_blob_t* b) const { hb_blob_destroy(b); }
  void operator()(hb_face_t* f) const { hb_face_destroy(f); }
  void operator()(hb_subset_input_t* s) const { hb_subset_input_destroy(s); }
};
template <class T>
using HbPtr = std::unique_ptr<T, HbDeleter>;

// The cut font program, or nothing when HarfBuzz cannot cut it.
std::string cut_font(const std::string& font, const std::set<unsigned>& glyphs) {
  HbPtr<hb_blob_t> blob(hb_blob_create(font.data(), static_cast<unsigned>(font.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr));
  HbPtr<hb_face_t> face(hb_face_create(blob.get(), 0));
  HbPtr<hb_subset_input_t> input(hb_subset_input_create_or_fail());
  if (!input) return {};
  hb_set_t* set = hb_subset_input_glyph_set(input.get());
  for (unsigned g : glyphs) hb_set_add(set, g);
  hb_subset_input_set_flags(input.get(), HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING |
                                             HB_SUBSET_FLAGS_NOTDEF_OUTLINE);
  HbPtr<hb_face_t> cut(hb_subset_or_fail(face.get(), input.get()));
  if (!cut) return {};
  HbPtr<hb_blob_t> out(hb_face_reference_blob(cut.get()));
  unsigned length = 0;
  const char* data = hb_blob_get_data(out.get(), &length);
  return data ? std::string(data, length) : std::string();
}

}  // namespace

int subset_embedded_fonts(QPDF& pdf) {
  Usage usage = glyph_usage(pdf);
  if (!usage.certain) return 0;
  int cut_count = 0;
  for (auto& [id, entry] : usage.programs) {
    QOH file = entry.first;
    try {
      const std::shared_ptr<Buffer> whole = file.getStreamData(qpdf_dl_generalized);
      const std::string font(reinterpret_cast<const char*>(whole->getBuffer()), whole->getSize());
      const std::string cut = cut_font(font, entry.second);
      if (cut.empty() || cut.size() >= font.size()) continue;
      file.replaceStreamData(cut, QOH::newNull(), QOH::newNull());
      file.getDict().replaceKey("/Length1", QOH::newInteger(static_cast<long long>(cut.size())));
      ++cut_count;
    } catch (const std::exception&) {
      // A font that cannot be read or cut is left whole: the file is only larger.
    }
  }
  return cut_count;
}

}  // namespace quex
