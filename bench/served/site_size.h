// The size of the site an application benchmark makes: by default its own
// (the hand-made demonstration data or none), or BENCH_SITE_CUSTOMERS
// generated customers, so that one benchmark can be run on sites of
// growing size and its figures compared.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace bench {

// The customers that BENCH_SITE_CUSTOMERS asks for, or `usual` when it is
// not set; a value that is not a whole number from 1 to 10,000,000 ends the
// program, so that a mistyped size never measures the default site.
inline int site_customers(int usual) {
  const char* text = std::getenv("BENCH_SITE_CUSTOMERS");
  if (!text || !*text) return usual;
  char* end = nullptr;
  errno = 0;
  const long n = std::strtol(text, &end, 10);
  if (errno != 0 || *end != 0 || n < 1 || n > 10'000'000) {
    std::fprintf(stderr, "BENCH_SITE_CUSTOMERS must be a whole number from 1 to 10000000, not \"%s\"\n", text);
    std::exit(2);
  }
  std::printf("a site of %ld generated customers\n", n);
  return static_cast<int>(n);
}

// True when the environment asks for a generated site.
inline bool generated_site() {
  const char* text = std::getenv("BENCH_SITE_CUSTOMERS");
  return text && *text;
}

}  // namespace bench
