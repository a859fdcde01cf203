// Reads the printed pages with poppler and writes the additions with qpdf.
#include "pdf_finish.hh"

#include "output_file.hh"
#include "pdf_fonts.hh"
#include "pdf_glyphs.hh"
#include "pdf_page_numbers.hh"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>

namespace quex {
namespace {

using QOH = QPDFObjectHandle;

// A missing or null field gives nullptr and leaves `ok` alone; a value of another type also clears
// `ok`. Nothing here sets it back to true, so a caller can read several fields and test it once.
// The pointer refers into `obj` and lasts only as long as that does.
const std::string* member(const Json& obj, const char* name, bool& ok) {
  const auto it = obj.find(name);
  if (it == obj.end() || it->is_null()) return nullptr;
  if (!it->is_string()) {
    ok = false;
    return nullptr;
  }
  return &it->get_ref<const std::string&>();
}

// Only web and mail addresses become links: a PDF reader would open anything else blindly.
bool is_outside_link(const std::string& href) {
  for (const char* scheme : {"http://", "https://", "mailto:"}) {
    const std::string s = scheme;
    if (href.size() > s.size() && std::equal(s.begin(), s.end(), href.begin(), [](char a, char b) {
          return a == std::tolower(static_cast<unsigned char>(b));
        }))
      return true;
  }
  return false;
}

std::string percent_decoded(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // An escape needs both hex digits: "%41" becomes "A", while "%4" or "%zz" is copied unchanged.
    // The digit tests also keep std::stoi from throwing.
    if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out.push_back(static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

// Converts between two systems: a PageBox measures down from the page's top edge, PDF coordinates
// run up from the bottom. Subtracting from `top` and adding to `left` does it.
struct PageGeometry {
  QOH page;
  double top = 0;  // the media box's upper edge: PDF y grows upwards from its lower edge
  double left = 0;
};

// The vector is in page order, so a PageBox's `page` serves as its index. A page without a usable
// media box stays in the list with zero offsets, which keeps later indexes right.
std::vector<PageGeometry> page_geometry(QPDF& pdf) {
  std::vector<PageGeometry> pages;
  for (auto& p : QPDFPageDocumentHelper(pdf).getAllPages()) {
    QOH box = p.getMediaBox();
    PageGeometry g{p.getObjectHandle()};
    if (box.isArray() && box.getArrayNItems() == 4) {
      g.left = box.getArrayItem(0).getNumericValue();
      g.top = box.getArrayItem(3).getNumericValue();
    }
    pages.push_back(g);
  }
  return pages;
}

// A destination a little above the line, so the reader sees it whole.
QOH destination(const PageGeometry& page, const PageBox& box) {
  QOH dest = QOH::newArray();
  dest.appendItem(page.page);
  dest.appendItem(QOH::newName("/XYZ"));
  dest.appendItem(QOH::newNull());
  dest.appendItem(QOH::newReal(page.top - box.top + 6, 2));
  dest.appendItem(QOH::newNull());
  return dest;
}

QOH rect_of(const PageGeometry& page, const PageBox& box) {
  QOH r = QOH::newArray();
  r.appendItem(QOH::newReal(page.left + box.left, 2));
  // The lower edge comes first, from `bottom`, the larger distance down: with a page top of 842, a
  // line from 100 to 112 spans 730 to 742.
  r.appendItem(QOH::newReal(page.top - box.bottom, 2));
  r.appendItem(QOH::newReal(page.left + box.right, 2));
  r.appendItem(QOH::newReal(page.top - box.top, 2));
  return r;
}

// Children are indexes into the node list, not pointers, because the list may move its elements as
// it grows.
struct OutlineNode {
  QOH item;
  int level;
  std::vector<size_t> children;
};

// Builds the outline tree from the headings in document order; a heading hangs under the
// nearest earlier one of a smaller level. Every entry is open.
int write_outline(QPDF& pdf, const std::vector<PageGeometry>& pages, const std::vector<PdfMark>& marks,
                  const std::vector<MarkPlace>& places) {
  QOH root = pdf.makeIndirectObject(QOH::newDictionary());
  root.replaceKey("/Type", QOH::newName("/Outlines"));
  // Node 0 is the outline root. Its level 0 is below that of every heading accepted here, so the
  // popping loop stops there at the latest and the stack is never empty.
  std::vector<OutlineNode> nodes{{root, 0, {}}};
  std::vector<size_t> stack{0};
  for (size_t m = 0; m < marks.size(); ++m) {
    if (marks[m].level < 1 || !places[m].found()) continue;
    const PageBox& at = places[m].lines.front();
    if (at.page < 0 || static_cast<size_t>(at.page) >= pages.size()) continue;
    while (nodes[stack.back()].level >= marks[m].level) stack.pop_back();
    QOH item = pdf.makeIndirectObject(QOH::newDictionary());
    item.replaceKey("/Title", QOH::newUnicodeString(marks[m].text));
    item.replaceKey("/Dest", destination(pages[at.page], at));
    item.replaceKey("/Parent", nodes[stack.back()].item);
    // This is the index the new node is about to get, so it must be taken before the node is
    // appended. With levels 1, 3, 2, the 3 hangs under the 1; the 2 then pops the 3 and hangs
    // under the 1 as well.
    nodes[stack.back()].children.push_back(nodes.size());
    stack.push_back(nodes.size());
    nodes.push_back({item, marks[m].level, {}});
  }
  // Links between siblings and counts of open descendants, deepest entries first.
  std::vector<int> open(nodes.size(), 0);
  // A child is always appended after its parent, so going backwards finds each child's count
  // already final. A level 1 heading with two level 2 children gets 2, and the root above it 3.
  for (size_t n = nodes.size(); n-- > 0;) {
    const auto& kids = nodes[n].children;
    for (size_t k = 0; k < kids.size(); ++k) {
      if (k > 0) nodes[kids[k]].item.replaceKey("/Prev", nodes[kids[k - 1]].item);
      if (k + 1 < kids.size()) nodes[kids[k]].item.replaceKey("/Next", nodes[kids[k + 1]].item);
      open[n] += 1 + open[kids[k]];
    }
    if (!kids.empty()) {
      nodes[n].item.replaceKey("/First", nodes[kids.front()].item);
      nodes[n].item.replaceKey("/Last", nodes[kids.back()].item);
      nodes[n].item.replaceKey("/Count", QOH::newInteger(open[n]));
    }
  }
  // With the root alone there is nothing to show, so the document gets no outline and no request
  // to open the outline panel.
  if (nodes.size() > 1) {
    pdf.getRoot().replaceKey("/Outlines", root);
    pdf.getRoot().replaceKey("/PageMode", QOH::newName("/UseOutlines"));
  }
  return static_cast<int>(nodes.size() - 1);
}

int write_links(QPDF& pdf, const std::vector<PageGeometry>& pages, const std::vector<PdfMark>& marks,
                const std::vector<MarkPlace>& places) {
  std::map<std::string, const PageBox*> targets;
  // The pointers refer into `places`, which stays unchanged during the call. When an id occurs
  // twice, emplace keeps the first place.
  for (size_t m = 0; m < marks.size(); ++m)
    if (!marks[m].id.empty() && places[m].found()) targets.emplace(marks[m].id, &places[m].lines.front());

  int count = 0;
  for (size_t m = 0; m < marks.size(); ++m) {
    const std::string& href = marks[m].href;
    if (href.empty() || !places[m].found()) continue;
    QOH action;
    QOH dest;
    if (href[0] == '#') {
      // Ids are stored undecoded, so the fragment is decoded before the lookup: "#a%20b" finds the
      // id "a b". A bare "#" finds nothing, as empty ids are not entered.
      const auto t = targets.find(percent_decoded(href.substr(1)));
      if (t == targets.end() || t->second->page >= static_cast<int>(pages.size())) continue;
      dest = destination(pages[t->second->page], *t->second);
    } else if (is_outside_link(href)) {
      action = QOH::newDictionary();
      action.replaceKey("/S", QOH::newName("/URI"));
      action.replaceKey("/URI", QOH::newString(href));
    } else {
      // Relative paths and other schemes get no annotation; their text stays as printed.
      continue;
    }
    // A link broken over two lines has two boxes and gets an annotation for each, so the returned
    // count is of rectangles, not of marks.
    for (const PageBox& line : places[m].lines) {
      if (line.page < 0 || static_cast<size_t>(line.page) >= pages.size()) continue;
      QOH annot = pdf.makeIndirectObject(QOH::newDictionary());
      annot.replaceKey("/Type", QOH::newName("/Annot"));
      annot.replaceKey("/Subtype", QOH::newName("/Link"));
      annot.replaceKey("/Rect", rect_of(pages[line.page], line));
      annot.replaceKey("/Border", QOH::parse("[0 0 0]"));
      // `dest` is initialised only for links within the document; a web or mail link carries the
      // action instead.
      if (dest.isInitialized()) annot.replaceKey("/Dest", dest);
      else annot.replaceKey("/A", action);
      QOH page = pages[line.page].page;
      // Object handles share the underlying object, so appending to the array that getKey returns
      // changes the page itself.
      if (!page.getKey("/Annots").isArray()) page.replaceKey("/Annots", QOH::newArray());
      page.getKey("/Annots").appendItem(annot);
      ++count;
    }
  }
  return count;
}

// The whole file as qpdf writes it.
std::string written_bytes(QPDF& pdf) {
  // Writing does not use up `pdf`: finish_pdf calls this once midway, goes on editing, and calls
  // it again for the final bytes.
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  writer.write();
  const std::shared_ptr<Buffer> bytes = writer.getBufferSharedPointer();
  return std::string(reinterpret_cast<const char*>(bytes->getBuffer()), bytes->getSize());
}

void write_info(QPDF& pdf, const PdfInfo& info) {
  // Empty fields are skipped, so whatever the printed file already holds there stays.
  if (!info.lang.empty()) pdf.getRoot().replaceKey("/Lang", QOH::newUnicodeString(info.lang));
  QOH trailer = pdf.getTrailer();
  QOH dict = trailer.getKey("/Info");
  if (!dict.isDictionary()) {
    dict = pdf.makeIndirectObject(QOH::newDictionary());
    trailer.replaceKey("/Info", dict);
  }
  if (!info.title.empty()) dict.replaceKey("/Title", QOH::newUnicodeString(info.title));
  if (!info.author.empty()) dict.replaceKey("/Author", QOH::newUnicodeString(info.author));
}

}  // namespace

// One bad entry refuses the whole list. Only "text" is required, and it may be empty; the other
// fields keep their defaults when missing or null.
Result<std::vector<PdfMark>> marks_from_json(const Json& list) {
  const Failure bad{"a list of {text, before, id, href, level, at}"};
  if (!list.is_array()) return bad;
  std::vector<PdfMark> marks;
  marks.reserve(list.size());
  for (const Json& item : list) {
    if (!item.is_object()) return bad;
    bool ok = true;
    PdfMark mark;
    const std::string* text = member(item, "text", ok);
    if (!text) return bad;
    mark.text = *text;
    if (const std::string* s = member(item, "before", ok)) mark.before = *s;
    if (const std::string* s = member(item, "id", ok)) mark.id = *s;
    if (const std::string* s = member(item, "href", ok)) mark.href = *s;
    const auto level = item.find("level");
    if (level != item.end() && !level->is_null()) {
      // The type is tested before the value is read, so 2.5 or "2" is refused without a
      // conversion.
      if (!level->is_number_integer() || level->get<int>() < 0 || level->get<int>() > 6) return bad;
      mark.level = level->get<int>();
    }
    const auto at = item.find("at");
    if (at != item.end() && !at->is_null()) {
      if (!at->is_number_integer() || at->get<long>() < 0) return bad;
      mark.at = at->get<long>();
    }
    // Catches an optional field of the wrong type, which the reads above treated like a missing
    // one.
    if (!ok) return bad;
    marks.push_back(std::move(mark));
  }
  return marks;
}

Result<PdfFinished> finish_pdf(const std::string& printed, const std::string& out, const PdfInfo& info,
                               const std::vector<PdfMark>& marks, const std::u32string& text) {
  // qpdf reports trouble by throwing, and the handler below turns that into a Failure. The final
  // bytes are complete in memory before write_output starts, so an exception while editing or
  // serialising leaves `out` untouched.
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processFile(printed.c_str());
    // The text layer is put right first: the marks are then found in the document's own text.
    rewrite_text_maps(pdf, CharSet(text.begin(), text.end()), text);
    // The glyphs are read from a serialised copy holding the corrected text, while `pdf` stays
    // open for the additions.
    const std::string text_fixed = written_bytes(pdf);
    Result<std::vector<PdfGlyph>> glyphs = read_pdf_glyphs_from(text_fixed);
    if (!glyphs.ok()) return Failure{glyphs.error()};
    // The outline and link steps look up places by mark index, so both lists must keep the same
    // order and length.
    const std::vector<MarkPlace> places = place_marks(glyphs.value(), marks);

    const std::vector<PageGeometry> pages = page_geometry(pdf);
    PdfFinished done;
    done.pages = static_cast<int>(pages.size());
    done.bookmarks = write_outline(pdf, pages, marks, places);
    done.links = write_links(pdf, pages, marks, places);
    write_info(pdf, info);
    number_pages(pdf);
    subset_embedded_fonts(pdf);
    retag_subsets(pdf);
    // Handed to the one writer of export files (which never writes through a link).
    const Result<bool> written = write_output(out, written_bytes(pdf));
    if (!written.ok()) return Failure{"cannot write " + out + ": " + written.error()};
    return done;
  } catch (const std::exception& e) {
    return Failure{std::string("cannot write the PDF: ") + e.what()};
  }
}

}  // namespace quex
