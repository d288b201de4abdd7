/*
 * Builds a PDF in memory through libharu and hands it out as bytes or as a file. Drawing goes to a
 * current page, so begin_page() must come first. The chosen font and fill are kept in Impl and
 * written to a page only when text or a path needs them, which carries them across page changes.
 * Fonts and pictures are looked up once per name through a ResourceCache that several documents
 * may share. Impl::failed() reports a library error to the message sink and clears it.
 */
#include "platform/pdf/document.h"

#include <hpdf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "platform/os/regular_file.h"
#include "platform/pdf/file_output.h"
#include "platform/pdf/font_map.h"
#include "platform/pdf/resource_cache.h"

namespace brenvox::pdf {
namespace {

// A4 in points, 72 to the inch: 210 mm / 25.4 * 72 is about 595.
constexpr float kPageWidth = 595;
constexpr float kPageHeight = 842;
constexpr float kLargestFontSize = HPDF_MAX_FONTSIZE;
constexpr const char* kFallbackFont = "Times-Roman";
// Windows-1252 bytes print as the system's text under this encoding.
constexpr const char* kTextEncoding = "WinAnsiEncoding";

// The fourteen fonts whose metrics libharu carries itself; they need no font files.
bool is_standard_font(const std::string& name) {
  static const std::set<std::string> names = {
      "Times-Roman",      "Times-Bold",           "Times-Italic",     "Times-BoldItalic",
      "Helvetica",        "Helvetica-Bold",       "Helvetica-Oblique", "Helvetica-BoldOblique",
      "Courier",          "Courier-Bold",         "Courier-Oblique",  "Courier-BoldOblique",
      "Symbol",           "ZapfDingbats"};
  return names.count(name) != 0;
}

// Further names drawn with a standard font's built-in metrics when no font
// map gives them files: the sans-serif faces the main program's documents
// ask for, which a Linux installation does not have.
const char* built_in_substitute(const std::string& name) {
  if (name == "Tahoma") return "Helvetica";
  if (name == "Tahoma-Bold") return "Helvetica-Bold";
  return nullptr;
}

// The symbol fonts keep their own glyph sets.
const char* encoding_for(const std::string& name) {
  // A null encoding leaves the font its built-in one.
  return name == "Symbol" || name == "ZapfDingbats" ? nullptr : kTextEncoding;
}

}  // namespace

void write_to_stderr(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
}

struct Document::Impl {
  Limits limits;
  MessageSink messages;
  HPDF_Doc pdf = nullptr;
  // Page n is at index n - 1. The handles belong to pdf and are valid only as long as it is.
  std::vector<HPDF_Page> pages;
  HPDF_Page page = nullptr;

  std::string font_map_file = "fontmap.lst";
  std::shared_ptr<ResourceCache> resources;
  // Keyed by the name asked for; the value may be a substitute or the fallback, or null when even
  // that failed.
  std::map<std::string, HPDF_Font> fonts_by_request;
  // Distinct fonts, counted against limits.fonts: two names that end at the same font count once.
  std::set<HPDF_Font> fonts_in_use;
  HPDF_Font font = nullptr;
  float font_size = 0;
  // The fill: a gray level, or red, green and blue when `colour` is set.
  bool colour = false;
  float gray = 0;
  float red = 0, green = 0, blue = 0;

  // A null value marks a file that could not be used.
  std::map<std::string, HPDF_Image> images_by_path;
  // Counts stored pictures only, so files that failed do not use up the limit.
  int stored_images = 0;

  // Reports a failed libharu call and clears its error so drawing goes on.
  bool failed(HPDF_STATUS status, const std::string& what) {
    if (status == HPDF_OK) return false;
    char code[16];
    // Taken from the document rather than from status, and before the reset below wipes it.
    std::snprintf(code, sizeof code, "%04X", static_cast<unsigned>(HPDF_GetError(pdf)));
    messages("pdf: " + what + " failed (error " + code + ")");
    HPDF_ResetError(pdf);
    return true;
  }

  bool need_page(const char* what) {
    if (page) return true;
    messages(std::string("pdf: ") + what + " with no page");
    return false;
  }

  // Holds for 0 < size <= kLargestFontSize with a font set. Otherwise text is skipped without a
  // message and measures 0; a NaN size fails both comparisons.
  bool size_drawable() const { return font && font_size > 0 && font_size <= kLargestFontSize; }

  HPDF_Font standard_font(const std::string& name) {
    HPDF_Font f = HPDF_GetFont(pdf, name.c_str(), encoding_for(name));
    // The library answers null here instead of a status, so the error is fetched from the
    // document.
    if (!f) failed(HPDF_GetError(pdf), "font " + name);
    return f;
  }

  HPDF_Font type1_font(const std::string& name) {
    bool first_read = false;
    const FontMap& map = resources->font_map(font_map_file, &first_read);
    // Bad lines are reported only when first_read comes back true, so further fonts from the same
    // map do not repeat them.
    if (first_read)
      for (const auto& line : map.malformed_lines()) messages("pdf: font map line not understood: " + line);
    auto files = resources->find_font(font_map_file, name);
    // No message here: resolve_font() may still find a substitute, and reports the name if it does
    // not.
    if (!files) return nullptr;
    // The library opens the files by name; a FIFO would make it wait for ever.
    if (!os::is_regular_file(files->metrics) || !os::is_regular_file(files->outline)) {
      messages("pdf: font files of " + name + " not found or not regular files");
      return nullptr;
    }
    // Answers the name under which the library registered the font, which may differ from the one
    // asked for; HPDF_GetFont needs that name.
    const char* loaded = HPDF_LoadType1FontFromFile(pdf, files->metrics.c_str(), files->outline.c_str());
    if (!loaded) {
      failed(HPDF_GetError(pdf), "loading font " + name);
      return nullptr;
    }
    HPDF_Font f = HPDF_GetFont(pdf, loaded, kTextEncoding);
    if (!f) failed(HPDF_GetError(pdf), "font " + name);
    return f;
  }

  // Tries the earlier answers, then a standard font or the font map, then a built-in substitute,
  // then the fallback. Tahoma without a font map entry becomes Helvetica, with no message that it
  // was not found.
  HPDF_Font resolve_font(const std::string& name) {
    if (auto it = fonts_by_request.find(name); it != fonts_by_request.end()) return it->second;
    HPDF_Font f = nullptr;
    // Tested before the lookup, so at the limit a new name is refused even if it would have led to
    // a font already in use.
    if (static_cast<int>(fonts_in_use.size()) >= limits.fonts) {
      messages("pdf: font " + name + " refused, the document holds the most fonts it may");
    } else {
      f = is_standard_font(name) ? standard_font(name) : type1_font(name);
      if (const char* substitute = built_in_substitute(name); !f && substitute) f = standard_font(substitute);
      if (!f) messages("pdf: font " + name + " not found, " + kFallbackFont + " used");
    }
    // The recursion goes one level deep at most, since the fallback's own name yields null here.
    if (!f) f = name == kFallbackFont ? nullptr : resolve_font(kFallbackFont);
    // Asks for the fallback directly, past the limit, so that text still has a font when the
    // document is full.
    if (!f) f = standard_font(kFallbackFont);
    if (f) fonts_in_use.insert(f);
    // Stored even when null or replaced, so a name is looked up and reported once.
    fonts_by_request[name] = f;
    return f;
  }

  // The fill is part of each page's graphics state; the document's current
  // fill goes to the page only when something is painted with it.
  void apply_fill() {
    if (colour) {
      const HPDF_RGBColor now = HPDF_Page_GetRGBFill(page);
      // The colour space is compared too: equal numbers do not help while the page still fills in
      // gray.
      if (HPDF_Page_GetFillingColorSpace(page) == HPDF_CS_DEVICE_RGB && now.r == red && now.g == green &&
          now.b == blue)
        return;
      failed(HPDF_Page_SetRGBFill(page, red, green, blue), "fill colour");
      return;
    }
    if (HPDF_Page_GetFillingColorSpace(page) == HPDF_CS_DEVICE_GRAY &&
        HPDF_Page_GetGrayFill(page) == gray)
      return;
    failed(HPDF_Page_SetGrayFill(page, gray), "fill gray");
  }

  bool apply_font() {
    // A new page has no current font, so its first text sets one even if the document's choice did
    // not change.
    if (HPDF_Page_GetCurrentFont(page) == font && HPDF_Page_GetCurrentFontSize(page) == font_size)
      return true;
    return !failed(HPDF_Page_SetFontAndSize(page, font, font_size), "font");
  }

  // A script that leaves a text block or a path open when it changes page
  // or ends would leave a broken page; close what is open.
  void settle_page() {
    // Before the first page there is nothing to close.
    if (!page) return;
    HPDF_UINT16 mode = HPDF_Page_GetGMode(page);
    if (mode == HPDF_GMODE_TEXT_OBJECT) failed(HPDF_Page_EndText(page), "closing text block");
    // Ends the path without painting it.
    if (mode == HPDF_GMODE_PATH_OBJECT) failed(HPDF_Page_EndPath(page), "closing path");
  }

  void start_path() {
    // PDF allows no colour change once a path is begun, so the fill goes in before its first
    // point. A rectangle added to an open path keeps the fill already set.
    if (HPDF_Page_GetGMode(page) == HPDF_GMODE_PAGE_DESCRIPTION) apply_fill();
  }

  // Each file is read, checked and stored once; a file that fails is
  // remembered as failed so that it is reported once.
  HPDF_Image image(const std::string& path) {
    if (auto it = images_by_path.find(path); it != images_by_path.end()) return it->second;
    // This refusal is not remembered, so each later request for the path reports it again.
    if (stored_images >= limits.images) {
      messages("pdf: image " + path + " refused, the document holds the most images it may");
      return nullptr;
    }
    HPDF_Image img = nullptr;
    auto file = resources->picture(path);
    if (!file) {
      messages("pdf: image " + path + " not found or not a regular file");
    } else if (!file->decodes) {
      messages("pdf: image " + path + " is not a readable JPEG picture, not drawn");
    } else {
      img = HPDF_LoadJpegImageFromMem(pdf, reinterpret_cast<const HPDF_BYTE*>(file->bytes.data()),
                                      static_cast<HPDF_UINT>(file->bytes.size()));
      if (img)
        ++stored_images;
      else
        failed(HPDF_GetError(pdf), "JPEG image " + path);
    }
    images_by_path[path] = img;
    return img;
  }
};

Document::Document(Limits limits, MessageSink messages, std::shared_ptr<ResourceCache> resources)
    : impl_(std::make_unique<Impl>()) {
  impl_->limits = limits;
  impl_->messages = std::move(messages);
  impl_->resources = resources ? std::move(resources) : std::make_shared<ResourceCache>();
  // With no error handler given, the library keeps errors in the document, where failed() reads
  // them.
  impl_->pdf = HPDF_New(nullptr, nullptr);
  if (!impl_->pdf) throw std::bad_alloc();
}

// Frees the pages, fonts and images as well; the handles kept in Impl are not used after this.
Document::~Document() { HPDF_Free(impl_->pdf); }

// Affects only names not yet asked for: fonts already resolved stay as they are.
void Document::set_font_map_file(std::string path) { impl_->font_map_file = std::move(path); }

void Document::set_compression(bool on) {
  impl_->failed(HPDF_SetCompressionMode(impl_->pdf, on ? HPDF_COMP_ALL : HPDF_COMP_NONE),
                "compression");
}

void Document::set_creator(const std::string& creator) {
  impl_->failed(HPDF_SetInfoAttr(impl_->pdf, HPDF_INFO_CREATOR, creator.c_str()), "creator");
}

// Goes back to an existing page or adds the next one. With three pages, 2 switches, 4 adds a page
// if the limit allows, and 0 or 5 is refused.
bool Document::begin_page(int number) {
  Impl& d = *impl_;
  if (number >= 1 && number <= page_count()) return switch_page(number);
  if (number != page_count() + 1 || number > d.limits.pages) {
    d.messages("pdf: page " + std::to_string(number) + " refused");
    return false;
  }
  d.settle_page();
  HPDF_Page p = HPDF_AddPage(d.pdf);
  if (!p) {
    d.failed(HPDF_GetError(d.pdf), "new page");
    return false;
  }
  if (d.failed(HPDF_Page_SetWidth(p, kPageWidth), "page width") ||
      d.failed(HPDF_Page_SetHeight(p, kPageHeight), "page height"))
    return false;
  // Recorded only once both sides are set, so page_count() does not count a page whose sizing
  // failed.
  d.pages.push_back(p);
  d.page = p;
  return true;
}

bool Document::switch_page(int number) {
  if (number < 1 || number > page_count()) return false;
  // Done even when number is the current page, so switching to it closes an open text block or
  // path.
  impl_->settle_page();
  impl_->page = impl_->pages[static_cast<size_t>(number - 1)];
  return true;
}

int Document::page_count() const { return static_cast<int>(impl_->pages.size()); }

void Document::begin_text() {
  if (impl_->need_page("text block")) impl_->failed(HPDF_Page_BeginText(impl_->page), "text block");
}

void Document::end_text() {
  if (impl_->need_page("text block end"))
    impl_->failed(HPDF_Page_EndText(impl_->page), "text block end");
}

// The font is resolved at once, so its messages come here. The size is kept unchecked; one that
// cannot be drawn makes later text vanish.
void Document::set_font(const std::string& name, float size) {
  impl_->font = impl_->resolve_font(name);
  impl_->font_size = size;
}

void Document::set_fill_gray(float gray) {
  if (gray < 0 || gray > 1) {
    impl_->messages("pdf: gray level out of range, limited to 0..1");
    gray = std::clamp(gray, 0.0f, 1.0f);
  }
  // Only remembered here; apply_fill() writes it to the page later.
  impl_->colour = false;
  impl_->gray = gray;
}

void Document::set_fill_rgb(float red, float green, float blue) {
  // Pointers let the loop limit the parameters in place: (2, 0.5, -1) becomes (1, 0.5, 0) with two
  // messages.
  float* parts[] = {&red, &green, &blue};
  for (float* part : parts) {
    if (*part < 0 || *part > 1) {
      impl_->messages("pdf: colour part out of range, limited to 0..1");
      *part = std::clamp(*part, 0.0f, 1.0f);
    }
  }
  impl_->colour = true;
  impl_->red = red;
  impl_->green = green;
  impl_->blue = blue;
}

// Draws text from (x, y), turned counterclockwise by angle degrees. Font and fill are brought up
// to date first, because the page may still hold those of earlier text.
void Document::write_text(float x, float y, float angle, std::string_view text) {
  Impl& d = *impl_;
  if (!d.need_page("text") || !d.size_drawable()) return;
  if (HPDF_Page_GetGMode(d.page) != HPDF_GMODE_TEXT_OBJECT) {
    d.messages("pdf: text outside a text block not drawn");
    return;
  }
  if (!d.apply_font()) return;
  d.apply_fill();
  float c = 1, s = 0;
  if (angle != 0) {
    const double turn = angle * M_PI / 180.0;
    c = static_cast<float>(std::cos(turn));
    s = static_cast<float>(std::sin(turn));
  }
  // The matrix replaces the previous one, so turns do not add up between calls. At 90 degrees it
  // is (0, 1, -1, 0, x, y), and the text runs upwards.
  if (d.failed(HPDF_Page_SetTextMatrix(d.page, c, s, -s, c, x, y), "text position")) return;
  // The library wants a terminating zero, which a string_view need not have, hence the copy.
  d.failed(HPDF_Page_ShowText(d.page, std::string(text).c_str()), "text");
}

float Document::text_width(std::string_view text) const {
  const Impl& d = *impl_;
  if (!d.size_drawable() || text.empty()) return 0;
  HPDF_TextWidth w = HPDF_Font_TextWidth(d.font, reinterpret_cast<const HPDF_BYTE*>(text.data()),
                                         static_cast<HPDF_UINT>(text.size()));
  // Font widths are in thousandths of the size: 5000 units at 12 points make 60 points.
  return static_cast<float>(w.width) * d.font_size / 1000.0f;
}

float Document::font_size() const { return impl_->font_size; }

float Document::font_ascent() const {
  const Impl& d = *impl_;
  return d.size_drawable() ? static_cast<float>(HPDF_Font_GetAscent(d.font)) * d.font_size / 1000.0f
                           : 0.0f;
}

float Document::font_descent() const {
  const Impl& d = *impl_;
  // The font's descent is negative below the baseline; the sign is turned so that -200 at 10
  // points gives 2.
  return d.size_drawable()
             ? -static_cast<float>(HPDF_Font_GetDescent(d.font)) * d.font_size / 1000.0f
             : 0.0f;
}

void Document::move_to(float x, float y) {
  if (!impl_->need_page("path")) return;
  // Must precede the move, which opens the path and shuts out fill changes.
  impl_->start_path();
  impl_->failed(HPDF_Page_MoveTo(impl_->page, x, y), "move to");
}

// Needs a path already begun by move_to() or rectangle(); without one the library refuses and that
// is reported.
void Document::line_to(float x, float y) {
  if (impl_->need_page("path")) impl_->failed(HPDF_Page_LineTo(impl_->page, x, y), "line to");
}

// Adds the outline to the path; nothing shows until stroke() or fill_stroke().
void Document::rectangle(float x, float y, float width, float height, float angle) {
  Impl& d = *impl_;
  if (!d.need_page("rectangle")) return;
  d.start_path();
  if (angle == 0) {
    d.failed(HPDF_Page_Rectangle(d.page, x, y, width, height), "rectangle");
    return;
  }
  const double turn = angle * M_PI / 180.0;
  const float c = static_cast<float>(std::cos(turn)), s = static_cast<float>(std::sin(turn));
  // Corners are turned about (x, y). At 90 degrees a 100 by 50 rectangle at the origin runs (0,
  // 0), (0, 100), (-50, 100), (-50, 0).
  if (d.failed(HPDF_Page_MoveTo(d.page, x, y), "rectangle")) return;
  HPDF_Page_LineTo(d.page, x + width * c, y + width * s);
  HPDF_Page_LineTo(d.page, x + width * c - height * s, y + width * s + height * c);
  HPDF_Page_LineTo(d.page, x - height * s, y + height * c);
  d.failed(HPDF_Page_ClosePath(d.page), "rectangle");
}

void Document::stroke() {
  if (impl_->need_page("stroke")) impl_->failed(HPDF_Page_Stroke(impl_->page), "stroke");
}

// Fills with what was current when the path was begun; a fill set since then waits for the next
// path or text.
void Document::fill_stroke() {
  if (impl_->need_page("fill")) impl_->failed(HPDF_Page_FillStroke(impl_->page), "fill");
}

// A width or height wins over the scale of its side, and a side with neither takes the other's
// points per pixel. A 400 by 200 picture with width 100 alone gets 0.25 for both, so its height is
// 50. With nothing given, a pixel is one point.
void Document::draw_jpeg(const std::string& path, float x, float y, float angle, float width,
                         float height, float x_scale, float y_scale) {
  Impl& d = *impl_;
  if (!d.need_page("image")) return;
  HPDF_Image img = d.image(path);
  if (!img) return;
  const float pixels_w = static_cast<float>(HPDF_Image_GetWidth(img));
  const float pixels_h = static_cast<float>(HPDF_Image_GetHeight(img));
  // Points per pixel along each side, when that side is given.
  float per_pixel_w = 0, per_pixel_h = 0;
  // fabs lets a negative scale count as given, while one next to zero counts as left out.
  const bool given_w = width != 0 || std::fabs(x_scale) > 0.00001f;
  const bool given_h = height != 0 || std::fabs(y_scale) > 0.00001f;
  if (given_w) per_pixel_w = width != 0 ? width / pixels_w : x_scale;
  if (given_h) per_pixel_h = height != 0 ? height / pixels_h : y_scale;
  if (!given_w) per_pixel_w = given_h ? per_pixel_h : 1.0f;
  if (!given_h) per_pixel_h = given_w ? per_pixel_w : 1.0f;
  const float w = width != 0 ? width : per_pixel_w * pixels_w;
  const float h = height != 0 ? height : per_pixel_h * pixels_h;
  // A scale large enough to overflow would put NaN into the page content.
  if (!std::isfinite(w) || !std::isfinite(h)) {
    d.messages("pdf: image " + path + " not drawn, its size is out of range");
    return;
  }

  float c = 1, s = 0;
  if (std::fabs(angle) > 0.001f) {
    const double turn = angle * M_PI / 180.0;
    c = static_cast<float>(std::cos(turn));
    s = static_cast<float>(std::sin(turn));
  }
  // The placement below changes the page's coordinates, so without this save and its restore later
  // drawing would be stretched and turned too. If the save fails, nothing is left to restore.
  if (d.failed(HPDF_Page_GSave(d.page), "image")) return;
  // PDF draws an image as a unit square; the matrix stretches it to w by h, turns it and moves its
  // corner to (x, y).
  d.failed(HPDF_Page_Concat(d.page, w * c, w * s, -h * s, h * c, x, y), "image placement");
  // A failure here does not return, so that the restore still runs.
  d.failed(HPDF_Page_ExecuteXObject(d.page, img), "image");
  d.failed(HPDF_Page_GRestore(d.page), "image");
}

bool Document::save(const std::string& path) {
  const std::optional<std::string> bytes = finish();
  if (!bytes) return false;
  // The document is complete in memory by now, so a failure in finish() leaves the file at path
  // untouched.
  if (!replace_file_contents(path, *bytes)) {
    impl_->messages("pdf: cannot write " + path);
    return false;
  }
  return true;
}

std::optional<std::string> Document::finish() {
  Impl& d = *impl_;
  // An open text block or path would otherwise end up in the output unfinished.
  d.settle_page();
  if (d.failed(HPDF_SaveToStream(d.pdf), "saving")) return std::nullopt;
  std::string bytes(HPDF_GetStreamSize(d.pdf), '\0');
  // Goes in as the room available and comes back as the bytes read.
  HPDF_UINT32 got = static_cast<HPDF_UINT32>(bytes.size());
  HPDF_STATUS status = HPDF_ReadFromStream(d.pdf, reinterpret_cast<HPDF_BYTE*>(bytes.data()), &got);
  // Reaching the end of the stream is the normal outcome, although the library gives it as an
  // error.
  if (status != HPDF_OK && status != HPDF_STREAM_EOF) {
    d.failed(status, "saving");
    return std::nullopt;
  }
  // Clears what the end of the stream may have left, so that later calls do not meet it.
  HPDF_ResetError(d.pdf);
  bytes.resize(got);
  return bytes;
}

}  // namespace brenvox::pdf
