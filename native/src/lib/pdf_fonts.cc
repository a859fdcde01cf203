// The glyphs come from the pages' own text operators (and those of their form XObjects): with
// the identity map a CID font's two-byte codes are glyph ids. The font program is cut with
// HarfBuzz keeping glyph ids, so neither the pages' codes nor the widths change. Anything that
// cannot be read with certainty leaves every font whole.
#include "pdf_fonts.hh"

#include <hb-subset.h>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFTokenizer.hh>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quex {
namespace {

using QOH = QPDFObjectHandle;

struct Usage {
  std::map<QPDFObjGen, std::pair<QOH, std::set<unsigned>>> programs;
  bool certain = true;
};

// Follows one content stream token by token (building no objects: a long document's pages
// hold millions of tokens): the font chosen with Tf (saved and restored with q/Q) and the glyph
// codes every text operator shows with it.
class GlyphScanner {
 public:
  GlyphScanner(QOH fonts, Usage& usage) : fonts_(fonts), usage_(usage) {}

  void scan(const std::string& content) {
    auto input = std::make_shared<BufferInputSource>("content", content);
    QPDFTokenizer tokenizer;
    tokenizer.allowEOF();
    for (;;) {
      const QPDFTokenizer::Token token = tokenizer.readToken(input, "content", true);
      switch (token.getType()) {
        case QPDFTokenizer::tt_eof: return;
        case QPDFTokenizer::tt_bad: usage_.certain = false; return;
        case QPDFTokenizer::tt_name: name_ = token.getValue(); break;
        case QPDFTokenizer::tt_string: strings_.push_back(token.getValue()); break;
        case QPDFTokenizer::tt_word:
          if (token.getValue() == "ID") {
            // An inline image's data follows: skip it whole.
            input->seek(input->tell() + 1, SEEK_SET);
            tokenizer.expectInlineImage(input);
            tokenizer.readToken(input, "content", true);
          }
          act(token.getValue());
          break;
        default: break;
      }
    }
  }

 private:
  void act(const std::string& op) {
    if (op == "q") {
      saved_.push_back(current_);
    } else if (op == "Q" && !saved_.empty()) {
      current_ = saved_.back();
      saved_.pop_back();
    } else if (op == "Tf") {
      current_ = choose(name_);
    } else if (op == "Tj" || op == "TJ" || op == "'" || op == "\"") {
      for (const std::string& s : strings_) show(s);
    }
    strings_.clear();
  }
  std::set<unsigned>* choose(const std::string& name) {
    QOH font = fonts_.isDictionary() ? fonts_.getKey(name) : QOH();
    QOH file = truetype_program(font);
    if (!file.isInitialized()) return nullptr;
    return &usage_.programs.try_emplace(file.getObjGen(), file, std::set<unsigned>{0}).first->second.second;
  }
  void show(const std::string& bytes) {
    // Text in a font that is not ours to cut needs nothing here.
    if (!current_) return;
    if (bytes.size() % 2) usage_.certain = false;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
      current_->insert(static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << 8 |
                       static_cast<unsigned char>(bytes[i + 1]));
  }

  QOH fonts_;
  Usage& usage_;
  std::string name_;
  std::vector<std::string> strings_;
  std::set<unsigned>* current_ = nullptr;
  std::vector<std::set<unsigned>*> saved_;
};

// A page's content: its streams one after another, as a reader joins them.
std::string page_content(QPDFPageObjectHelper& page) {
  std::string content;
  for (QOH stream : page.getPageContents()) {
    const std::shared_ptr<Buffer> data = stream.getStreamData(qpdf_dl_generalized);
    content.append(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    content.push_back('\n');
  }
  return content;
}

std::string form_content(QOH form) {
  const std::shared_ptr<Buffer> data = form.getStreamData(qpdf_dl_generalized);
  return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
}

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
      GlyphScanner(page_fonts, usage).scan(page_content(page));
      page.forEachFormXObject(true, [&](QOH& form, QOH&, std::string const&) {
        GlyphScanner(fonts_of(form.getDict(), page_fonts), usage).scan(form_content(form));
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
  HbPtr<hb_blob_t> blob(
      hb_blob_create(font.data(), static_cast<unsigned>(font.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr));
  HbPtr<hb_face_t> face(hb_face_create(blob.get(), 0));
  HbPtr<hb_subset_input_t> input(hb_subset_input_create_or_fail());
  if (!input) return {};
  hb_set_t* set = hb_subset_input_glyph_set(input.get());
  for (unsigned g : glyphs) hb_set_add(set, g);
  hb_subset_input_set_flags(input.get(),
                            HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING | HB_SUBSET_FLAGS_NOTDEF_OUTLINE);
  HbPtr<hb_face_t> cut(hb_subset_or_fail(face.get(), input.get()));
  if (!cut) return {};
  HbPtr<hb_blob_t> out(hb_face_reference_blob(cut.get()));
  unsigned length = 0;
  const char* data = hb_blob_get_data(out.get(), &length);
  return data ? std::string(data, length) : std::string();
}

}  // namespace

QOH truetype_program(QOH font) {
  if (!font.isDictionary() || !font.getKey("/Subtype").isNameAndEquals("/Type0")) return {};
  QOH kids = font.getKey("/DescendantFonts");
  if (!kids.isArray() || kids.getArrayNItems() != 1) return {};
  QOH cid = kids.getArrayItem(0);
  if (!cid.getKey("/Subtype").isNameAndEquals("/CIDFontType2") ||
      !cid.getKey("/CIDToGIDMap").isNameAndEquals("/Identity"))
    return {};
  QOH file = cid.getKey("/FontDescriptor").getKey("/FontFile2");
  return file.isStream() ? file : QOH();
}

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

namespace {

// The descriptor and font program of a font: for a Type 0 font, those of its CID font.
QOH descriptor_of(QOH font) {
  if (font.getKey("/Subtype").isNameAndEquals("/Type0")) {
    QOH kids = font.getKey("/DescendantFonts");
    if (!kids.isArray() || kids.getArrayNItems() != 1) return {};
    font = kids.getArrayItem(0);
  }
  QOH d = font.getKey("/FontDescriptor");
  return d.isDictionary() ? d : QOH();
}

QOH program_of(QOH descriptor) {
  for (const char* key : {"/FontFile2", "/FontFile3", "/FontFile"})
    if (descriptor.getKey(key).isStream()) return descriptor.getKey(key);
  return {};
}

bool tagged(const std::string& name) {
  // "/ABCDEF+Name"
  if (name.size() < 9 || name[7] != '+') return false;
  for (size_t i = 1; i < 7; ++i)
    if (name[i] < 'A' || name[i] > 'Z') return false;
  return true;
}

void set_tag(QOH holder, const char* key, const std::string& tag) {
  QOH name = holder.getKey(key);
  if (name.isName() && tagged(name.getName()))
    holder.replaceKey(key, QOH::newName("/" + tag + name.getName().substr(7)));
}

}  // namespace

std::string subset_tag(size_t seed) {
  std::string tag;
  for (int i = 0; i < 6; ++i, seed /= 26) tag.push_back(static_cast<char>('A' + seed % 26));
  return tag;
}

int retag_subsets(QPDF& pdf) {
  std::map<QPDFObjGen, std::string> tag_of;  // font program → its tag
  std::set<std::string> taken;
  for (QOH font : pdf.getAllObjects()) {
    if (!font.isDictionary() || !font.getKey("/Type").isNameAndEquals("/Font")) continue;
    if (!font.getKey("/BaseFont").isName() || !tagged(font.getKey("/BaseFont").getName())) continue;
    QOH descriptor = descriptor_of(font);
    QOH program = descriptor.isInitialized() ? program_of(descriptor) : QOH();
    if (!program.isInitialized()) continue;
    auto [it, added] = tag_of.try_emplace(program.getObjGen());
    if (added) {
      // Made from the program's bytes, so the same export tags alike; a clash takes the next.
      const std::shared_ptr<Buffer> data = program.getRawStreamData();
      size_t seed = std::hash<std::string_view>{}(
          std::string_view(reinterpret_cast<const char*>(data->getBuffer()), data->getSize()));
      while (!taken.insert(subset_tag(seed)).second) ++seed;
      it->second = subset_tag(seed);
    }
    set_tag(font, "/BaseFont", it->second);
    if (font.getKey("/Subtype").isNameAndEquals("/Type0"))
      set_tag(font.getKey("/DescendantFonts").getArrayItem(0), "/BaseFont", it->second);
    set_tag(descriptor, "/FontName", it->second);
  }
  return static_cast<int>(tag_of.size());
}

}  // namespace quex
