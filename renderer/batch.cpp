#include "renderer/batch.h"

#include <sys/stat.h>

#include <condition_variable>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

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
constexpr size_t kWritesInFlight = 8;

struct Outcome {
  std::string script;
  std::string pdf;
  std::string failure;  // empty when the PDF was written
};

Outcome write_pdf(Outcome outcome, const std::string& bytes) {
  if (!pdf::replace_file_contents(outcome.pdf, bytes)) outcome.failure = "the PDF cannot be written";
  return outcome;
}

// Threads that write finished PDFs, each write's outcome through its future.
class Writers {
 public:
  explicit Writers(size_t count) {
    try {
      for (size_t i = 0; i < count; ++i) threads_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      // Fewer threads, or none: then each PDF is written as it is posted.
    }
  }
  ~Writers() {
    {
      std::lock_guard lock(mutex_);
      closing_ = true;
    }
    ready_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  std::future<Outcome> post(std::packaged_task<Outcome()> job) {
    std::future<Outcome> outcome = job.get_future();
    if (threads_.empty()) {
      job();
      return outcome;
    }
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    ready_.notify_one();
    return outcome;
  }

 private:
  void work() {
    for (;;) {
      std::packaged_task<Outcome()> job;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return closing_ || !jobs_.empty(); });
        if (jobs_.empty()) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      job();
    }
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::packaged_task<Outcome()>> jobs_;
  bool closing_ = false;
  std::vector<std::thread> threads_;
};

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
  Writers writers(kWritesInFlight);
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
    if (line.find('\0') != std::string_view::npos) {
      // The system would read the name only up to that byte: another file.
      // The report shows the byte, not the shorter name.
      outcome.failure = "the name holds a NUL byte, no PDF written";
      for (size_t at; (at = outcome.script.find('\0')) != std::string::npos;) outcome.script.replace(at, 1, "\\0");
    } else if (::stat(outcome.script.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      outcome.failure = "not a regular file, no PDF written";
    } else {
      const std::string& script = outcome.script;
      try {
        RenderedScript rendered =
            render_script(line, [&](const std::string& message) { messages(script + ": " + message); }, resources);
        if (!rendered.output)
          outcome.failure = "name too long, no PDF written";
        else if (!rendered.bytes)
          outcome.failure = "the PDF could not be completed";
        outcome.pdf = rendered.output.value_or("");
        bytes = std::move(rendered.bytes);
      } catch (const std::bad_alloc&) {
        outcome.failure = "out of memory, no PDF written";
      }
    }

    // Outcomes are reported in the list's order as their writes finish.
    while (writing.size() >= kWritesInFlight) finish_oldest();
    if (!bytes) {
      std::promise<Outcome> failed;
      failed.set_value(std::move(outcome));
      writing.push_back(failed.get_future());
      continue;
    }
    writing.push_back(writers.post(std::packaged_task<Outcome()>(
        [outcome, pdf_bytes = std::move(*bytes)] { return write_pdf(outcome, pdf_bytes); })));
  }
  while (!writing.empty()) finish_oldest();
  return all_written;
}

}  // namespace brenvox::stampa
