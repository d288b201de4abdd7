#include "platform/forms/recording_services.h"

namespace brenvox::forms {

std::string RecordingInputBoxes::ask(const InputBoxRequest& request) {
  asked.push_back(request);
  if (answers.empty()) return {};
  std::string answer = std::move(answers.front());
  answers.pop_front();
  return answer;
}

std::optional<std::string> RecordingFileDialogs::open_file(const FileDialogRequest& request) {
  asked.push_back(request);
  if (answers.empty()) return std::nullopt;
  auto answer = std::move(answers.front());
  answers.pop_front();
  return answer;
}

std::string MemorySettings::get(const std::string& title, const std::string& section,
                                const std::string& key, const std::string& fallback) {
  auto it = values.find(title + "/" + section + "/" + key);
  return it == values.end() ? fallback : it->second;
}

bool MemorySettings::save(const std::string& title, const std::string& section,
                          const std::string& key, const std::string& value) {
  values[title + "/" + section + "/" + key] = value;
  return true;
}

StartOutcome RecordingStarter::start(const ProgramStart& start) {
  started.push_back(start);
  if (stand_in) return stand_in(start);
  return {true, start.wait ? std::optional<int>(0) : std::nullopt};
}

std::tm local_time(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = 0;
  return t;
}

// timegm reads the local fields as if they were UTC and local_now undoes it with gmtime_r, so the
// machine's time zone never shifts the result.
FixedClock::FixedClock(std::tm local) { wall_start_ = ::timegm(&local); }

std::tm FixedClock::local_now() {
  // Only whole seconds count: 1999 ms after the start adds 1 second.
  std::time_t seconds = std::time_t(wall_start_ + monotonic_ / 1000);
  std::tm out{};
  ::gmtime_r(&seconds, &out);
  return out;
}

void FixedClock::advance_ms(std::int64_t ms) {
  if (ms > 0) monotonic_ += ms;
}

void FixedClock::set_monotonic(std::int64_t ms) {
  if (ms > monotonic_) monotonic_ = ms;
}

}  // namespace brenvox::forms
