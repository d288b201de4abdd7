#include "renderer/batch.h"

#include <sys/stat.h>

#include <deque>
#include <future>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/os/regular_file.h"
#include "platform/pdf/file_output.h"
#include "platform/pdf/resource_cache.h"
#include "renderer/print_job.h"
#include "renderer/script_path.h"

namespace brenvox::stampa {
namespace {

// Flushing a PDF to disk waits on the device far longer than drawing the
// next one takes; this many writes may wait at once, which also bounds the
// finished documents held in memory.
constexpr size_t kWritesInFlight = 4;

struct Outcome {
  std::string script;
  std::string pdf;
  std::string failure;  // empty when the PDF was written
};

Outcome write_pdf(Outcome outcome, const std::string& bytes) {
  if (!pdf::replace_file_contents(outcome.pdf, bytes)) outcome.failure = "the PDF cannot be written";
  return outcome;
}

void report_outcome(std::FILE* report, const Outcome& outcome, bool& all_written) {
  if (outcome.failure.empty()) {
    std::fprintf(report, "ok %s\n", outcome.pdf.c_str());
  } else {
    all_written = false;
    std::fprintf(report, "failed %s: %s\n", outcome.script.c_str(), outcome.failure.c_str());
  }
  std::fflush(report);
}

}  // namespace

bool run_batch(const std::string& list_file, std::FILE* report, const pdf::MessageSink& messages) {
  const auto list = os::read_regular_file(list_file);
  if (!list) {
    messages("stampa: cannot read the list of scripts " + list_file);
    return false;
  }
  auto resources = std::make_shared<pdf::ResourceCache>();
  std::deque<std::future<Outcome>> writing;
  bool all_written = true;
  const auto finish_oldest = [&] {
    report_outcome(report, writing.front().get(), all_written);
    writing.pop_front();
  };

  std::string_view rest = list->bytes;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    const std::string_view line = without_trailing_space(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (line.empty()) continue;

    Outcome outcome;
    outcome.script = script_path(line).value_or(std::string(line));
    std::optional<std::string> bytes;
    struct stat st {};
    if (::stat(outcome.script.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      outcome.failure = "not a regular file, no PDF written";
    } else {
      const std::string& script = outcome.script;
      RenderedScript rendered =
          render_script(line, [&](const std::string& message) { messages(script + ": " + message); }, resources);
      if (!rendered.output)
        outcome.failure = "name too long, no PDF written";
      else if (!rendered.bytes)
        outcome.failure = "the PDF could not be completed";
      outcome.pdf = rendered.output.value_or("");
      bytes = std::move(rendered.bytes);
    }

    while (writing.size() >= kWritesInFlight) finish_oldest();
    if (!outcome.failure.empty() || !bytes) {
      std::promise<Outcome> done;
      done.set_value(std::move(outcome));
      writing.push_back(done.get_future());
      continue;
    }
    auto pdf_bytes = std::make_shared<const std::string>(std::move(*bytes));
    try {
      writing.push_back(std::async(std::launch::async, [outcome, pdf_bytes] { return write_pdf(outcome, *pdf_bytes); }));
    } catch (const std::system_error&) {
      // No thread to spare: write it here.
      std::promise<Outcome> done;
      done.set_value(write_pdf(std::move(outcome), *pdf_bytes));
      writing.push_back(done.get_future());
    }
  }
  while (!writing.empty()) finish_oldest();
  return all_written;
}

}  // namespace brenvox::stampa
