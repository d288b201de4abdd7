/*
 * Turns a field's design properties into a byte string and back. Writer and Reader mirror each
 * other: little-endian integers, one-byte flags and strings behind a length prefix. The stream
 * carries no field names or tags, so the order of calls in write_property_stream is the format,
 * and read_property_stream must follow it step by step. The font comes last, and its class and
 * version are checked on reading.
 */
#include "controls/inputfield/property_stream.h"

#include <array>
#include <cstdint>

namespace brenvox::fendrix {

namespace {

// The class of the standard OLE font object, as its bytes are stored.
constexpr std::array<std::uint8_t, 16> kStandardFontClass = {0x03, 0x52, 0xE3, 0x0B, 0x91, 0x8F, 0xCE, 0x11,
                                                             0x9D, 0xE3, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51};
constexpr std::uint8_t kFontVersion = 1;
// A string's length prefix: one byte below this, else an escape and a longer length.
constexpr std::uint8_t kLongLength = 0xFF;
constexpr std::uint16_t kVeryLongLength = 0xFFFF;
// A true flag as the host's -1 leaves it.
constexpr std::uint8_t kTrueByte = 0xFF;

class Writer {
 public:
  void u8(std::uint8_t v) { out_ += char(v); }
  void u16(std::uint16_t v) { le(v, 2); }
  void u32(std::uint32_t v) { le(v, 4); }
  void flag(bool v) { u8(v ? kTrueByte : 0); }
  void text(const std::string& s) {
    // 254 characters take the one-byte prefix FE; 300 take FF 2C 01. From 65534 on, the prefix is
    // FF FF FF and four bytes of length, because FFFF itself is the second escape.
    if (s.size() < kLongLength) {
      u8(std::uint8_t(s.size()));
    } else if (s.size() < kVeryLongLength - 1) {
      u8(kLongLength);
      u16(std::uint16_t(s.size()));
    } else {
      u8(kLongLength);
      u16(kVeryLongLength);
      u32(std::uint32_t(s.size()));
    }
    out_ += s;
  }
  void bytes(const std::uint8_t* p, std::size_t n) { out_.append(reinterpret_cast<const char*>(p), n); }
  // Moves the buffer out, so this is the writer's last call.
  std::string take() { return std::move(out_); }

 private:
  void le(std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) out_ += char((v >> (8 * i)) & 0xFF);
  }
  std::string out_;
};

// Failure is sticky: once a read runs past the end, later reads return 0 or an empty string and
// the position stays put. A caller can therefore read a run of fields and test failed() once.
class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}
  bool failed() const { return failed_; }
  bool at_end() const { return pos_ == in_.size(); }
  std::uint8_t u8() { return std::uint8_t(le(1)); }
  std::uint16_t u16() { return std::uint16_t(le(2)); }
  std::uint32_t u32() { return le(4); }
  bool flag() { return u8() != 0; }
  std::string text() {
    std::uint32_t n = u8();
    if (n == kLongLength) {
      n = u16();
      if (n == kVeryLongLength) n = u32();
    }
    // The length comes from the stream, so it is tested against the bytes left before anything is
    // copied.
    if (!has(n)) return {};
    std::string s(in_.substr(pos_, n));
    pos_ += n;
    return s;
  }
  // False has two causes: too few bytes, which also sets failed(), and different bytes, which does
  // not. The caller uses this to choose its message.
  bool expect(const std::uint8_t* p, std::size_t n) {
    if (!has(n)) return false;
    for (std::size_t i = 0; i < n; ++i) {
      if (std::uint8_t(in_[pos_ + i]) != p[i]) return false;
    }
    pos_ += n;
    return true;
  }

 private:
  bool has(std::size_t n) {
    // `pos_` moves only after this test has passed, so it never exceeds the size and the
    // subtraction cannot wrap. Adding `n` to `pos_` instead could overflow.
    if (failed_ || in_.size() - pos_ < n) {
      failed_ = true;
      return false;
    }
    return true;
  }
  std::uint32_t le(int n) {
    if (!has(std::size_t(n))) return 0;
    std::uint32_t v = 0;
    // The cast to uint8_t comes first because char may be signed; a byte of 0x80 or more would
    // otherwise spread ones into the higher bits.
    for (int i = 0; i < n; ++i) v |= std::uint32_t(std::uint8_t(in_[pos_ + i])) << (8 * i);
    pos_ += std::size_t(n);
    return v;
  }
  std::string_view in_;
  std::size_t pos_ = 0;
  bool failed_ = false;
};

}  // namespace

std::string write_property_stream(const FieldProperties& p) {
  Writer w;
  w.text(p.picture);
  w.u32(std::uint32_t(p.tipo));
  w.u32(std::uint32_t(p.lunghezza));
  w.u32(std::uint32_t(p.decimali));
  // Stored as 16 bits: -1 goes out as FF FF, and the reader's int16_t cast makes it -1 again.
  // `perc_stat` is stored the same way.
  w.u16(std::uint16_t(p.appearance));
  w.flag(p.obbligatorio);
  w.flag(p.auto_complete);
  w.flag(p.maiuscolo);
  w.text(p.range);
  w.u16(std::uint16_t(p.perc_stat));
  w.text(p.codice);
  w.text(p.decodifica);
  w.text(p.nome);
  w.text(p.default_text);
  w.text(p.ordinamento);
  w.u32(p.fore_color);
  w.u32(p.back_color);
  w.u8(0);  // the font's flag byte
  w.bytes(kStandardFontClass.data(), kStandardFontClass.size());
  w.u8(kFontVersion);
  w.u16(p.font.charset);
  w.u8(p.font.attributes);
  w.u16(p.font.weight);
  w.u32(p.font.size);
  // The font's name has a one-byte length of its own.
  const std::string name = p.font.name.substr(0, 255);
  w.u8(std::uint8_t(name.size()));
  w.bytes(reinterpret_cast<const std::uint8_t*>(name.data()), name.size());
  return w.take();
}

// Gives back a complete set of properties or none. `error` may be null and is written only on
// failure.
std::optional<FieldProperties> read_property_stream(std::string_view bytes, std::string* error) {
  auto fail = [error](const char* cause) -> std::optional<FieldProperties> {
    if (error) *error = cause;
    return std::nullopt;
  };
  Reader r(bytes);
  FieldProperties p;
  p.picture = r.text();
  p.tipo = std::int32_t(r.u32());
  p.lunghezza = std::int32_t(r.u32());
  p.decimali = std::int32_t(r.u32());
  p.appearance = std::int16_t(r.u16());
  p.obbligatorio = r.flag();
  p.auto_complete = r.flag();
  p.maiuscolo = r.flag();
  p.range = r.text();
  p.perc_stat = std::int16_t(r.u16());
  p.codice = r.text();
  p.decodifica = r.text();
  p.nome = r.text();
  p.default_text = r.text();
  p.ordinamento = r.text();
  p.fore_color = r.u32();
  p.back_color = r.u32();
  // Tested here so that the message can tell a stream cut in the properties from one cut in the
  // font.
  if (r.failed()) return fail("the stream ends before the font");
  // Read only to step over it; its value is not checked.
  r.u8();  // the font's flag byte
  if (!r.expect(kStandardFontClass.data(), kStandardFontClass.size())) {
    return fail(r.failed() ? "the stream ends in the font" : "the font is no standard font object");
  }
  // A missing byte reads as 0, which is not the version either. The failed() test leaves that case
  // to the "ends in the font" message below.
  if (r.u8() != kFontVersion && !r.failed()) return fail("the font has an unknown version");
  p.font.charset = r.u16();
  p.font.attributes = r.u8();
  p.font.weight = r.u16();
  p.font.size = r.u32();
  const std::uint8_t name_length = r.u8();
  std::string name;
  // Stopping on failure keeps a cut stream from padding the name with zero bytes.
  for (int i = 0; i < name_length && !r.failed(); ++i) name += char(r.u8());
  p.font.name = std::move(name);
  if (r.failed()) return fail("the stream ends in the font");
  // Leftover bytes mean that the layout did not match, so the whole stream is refused even though
  // each read succeeded.
  if (!r.at_end()) return fail("bytes follow the font");
  return p;
}

}  // namespace brenvox::fendrix
