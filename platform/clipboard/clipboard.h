// The clipboard as a service injected into the programs. Text only: the
// system exchanges nothing else through it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace brenvox {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // The text on the clipboard; nothing when it holds no text.
  virtual std::optional<std::string> get_text() = 0;
  // false when the text could not be put there.
  virtual bool set_text(std::string_view text) = 0;
  virtual bool clear() = 0;
};

// Test double.
class MemoryClipboard : public Clipboard {
 public:
  std::optional<std::string> get_text() override { return text; }
  bool set_text(std::string_view t) override { text = std::string(t); return true; }
  bool clear() override { text.reset(); return true; }
  std::optional<std::string> text;
};

// Two clipboards as one: text goes to both and is read from the first. A
// program without windows on a desktop hands its text to the file clipboard
// and to the desktop's.
class ClipboardPair : public Clipboard {
 public:
  ClipboardPair(Clipboard& first, Clipboard& second) : first_(first), second_(second) {}
  std::optional<std::string> get_text() override { return first_.get_text(); }
  bool set_text(std::string_view t) override {
    const bool first = first_.set_text(t);
    return second_.set_text(t) && first;
  }
  bool clear() override {
    const bool first = first_.clear();
    return second_.clear() && first;
  }

 private:
  Clipboard& first_;
  Clipboard& second_;
};

// The clipboard of programs run without windows: the text is kept in one file
// that every program of the user shares (see file_clipboard.h).
std::unique_ptr<Clipboard> make_headless_clipboard();

}  // namespace brenvox
