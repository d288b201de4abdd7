// Builds one million fiscal codes from a rotating set of people and reports
// codes per second.
#include <benchmark/benchmark.h>

#include <array>

#include "fiscalcode/rules.h"

namespace {

// Every field is text, passed in this order to BuildFiscalCode; the date is day/month/two-digit
// year.
struct Person {
  const char* surname;
  const char* name;
  const char* date;
  const char* sex;
  const char* place;
};

// The entries vary in shape: one- and two-letter names, spaces, an apostrophe, a leap day.
constexpr std::array<Person, 8> kPeople = {{
    {"VERDI", "ANNA", "05/03/60", "F", "I138"},
    {"ROSSI", "MARIO", "10/12/85", "M", "A562"},
    {"DE LUCA", "GIANFRANCO", "29/02/00", "M", "H501"},
    {"D'ANGELO", "MARIA LUISA", "31/07/47", "F", "F205"},
    {"FO", "LUCA", "01/01/01", "M", "Z337"},
    {"BRAMBILLA SCHWARZ", "CHRISTIAN", "15/06/79", "M", "D969"},
    {"O", "IA", "23/11/92", "F", "L219"},
    {"ESPOSITO", "GIUSEPPE", "12/09/66", "M", "F839"},
}};

void BuildOneMillionCodes(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    // The index wraps at the array's size, so round 8 takes VERDI again.
    const Person& p = kPeople[i++ % kPeople.size()];
    std::string code = brenvox::nerbal::BuildFiscalCode(p.surname, p.name, p.date, p.sex, p.place);
    benchmark::DoNotOptimize(code);
  }
  // kIsRate divides the count by the measured time.
  state.counters["codes/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
// The fixed count gives each of the eight people 125,000 rounds.
BENCHMARK(BuildOneMillionCodes)->Iterations(1'000'000)->Unit(benchmark::kNanosecond);

void CheckOneMillionCodes(benchmark::State& state) {
  std::size_t i = 0;
  // These match the first two people; ANNA's day 05 appears as 45, since women's days have 40
  // added.
  const std::array<const char*, 2> codes = {"VRDNNA60C45I138E", "RSSMRA85T10A562S"};
  // The mask alternates 0 and 1, so it fits exactly two codes; a third would never be picked.
  for (auto _ : state) benchmark::DoNotOptimize(brenvox::nerbal::IsValidFiscalCode(codes[i++ & 1]));
  state.counters["codes/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(CheckOneMillionCodes)->Iterations(1'000'000)->Unit(benchmark::kNanosecond);

}  // namespace
