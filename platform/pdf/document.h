#pragma once
// One PDF document built in memory and saved in one piece: A4 pages that can
// be revisited, text in the standard fonts or in Type 1 fonts found through a
// font map, gray or colour fills, straight-line paths and JPEG images.
//
// Text bytes are Windows-1252 and are shown as such. Problems (a font or image
// not found, a page refused, a limit reached) never stop the drawing: they are
// handed to the message sink as one line each and the operation is skipped.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brenvox::pdf {

struct Limits {
  int pages = 499;
  int fonts = 100;
  int images = 100;
};

using MessageSink = std::function<void(const std::string&)>;

// Writes each message as one line to the standard error stream.
void write_to_stderr(const std::string& message);

class ResourceCache;

class Document {
 public:
  // Documents made one after another may share the files they read through
  // one cache; without one, the document reads its own.
  explicit Document(Limits limits = {}, MessageSink messages = write_to_stderr,
                    std::shared_ptr<ResourceCache> resources = nullptr);
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // Font names that are not standard are looked up through this file.
  void set_font_map_file(std::string path);
  void set_compression(bool on);
  void set_creator(const std::string& creator);

  // Begins page `number` (the next one after the last) or, for a page already
  // begun, switches to it. Numbers outside 1..limit are refused and the
  // current page stays.
  bool begin_page(int number);
  // Makes a page already begun current; any other number changes nothing.
  bool switch_page(int number);
  int page_count() const;

  void begin_text();
  void end_text();

  // The font by name (standard ones not embedded, others from the font map,
  // embedded; Times-Roman when none is found) and its size in points. At a
  // size of 0 or less, text is not drawn.
  void set_font(const std::string& name, float size);
  // Gray of text and fills, 0 black to 1 white.
  void set_fill_gray(float gray);
  // Colour of text and fills, each part 0 to 1.
  void set_fill_rgb(float red, float green, float blue);

  // Text with its baseline starting at (x, y), turned by the angle in degrees.
  void write_text(float x, float y, float angle, std::string_view text);
  // Measures of the current font at the current size, in points.
  float text_width(std::string_view text) const;
  float font_ascent() const;
  float font_descent() const;  // depth below the baseline, >= 0
  float font_size() const;

  void move_to(float x, float y);
  void line_to(float x, float y);
  // A closed rectangle turned by the angle about its corner (x, y).
  void rectangle(float x, float y, float width, float height, float angle);
  // Paint the path in black at 1 point and end it; fill_stroke fills it first
  // with the fill by the non-zero winding rule.
  void stroke();
  void fill_stroke();

  // Draws a JPEG file with its lower-left corner at (x, y), turned by the
  // angle about that corner. Each size is its own field when not 0, else its
  // own scale (points per pixel), else the other side's size or scale keeping
  // the proportions, else one point per pixel. A file is stored once however
  // often it is drawn. Only a regular file that decodes as a whole JPEG
  // picture is stored, and a size that overflows is not drawn: a viewer
  // would find a broken page.
  void draw_jpeg(const std::string& path, float x, float y, float angle, float width,
                 float height, float x_scale, float y_scale);

  // Completes the document and writes it over `path` (see replace_file_contents).
  bool save(const std::string& path);
  // Completes the document and answers its bytes, for a caller that writes
  // them itself; nothing when it could not be completed.
  std::optional<std::string> finish();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace brenvox::pdf
