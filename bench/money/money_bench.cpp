// Ordinary money code against its references, in interleaved rounds: the
// loop "t = t + p * 1.22" and invoice-line shapes (a quantity expression
// of integers beside a price, a line with VAT by rate / 100, a discount
// above a threshold, their sums),
// DAL on DECIMAL[18,2] and MONEY[18,2] through the client API (compile,
// run, read the printed total), Lua 5.4 on integer cents and, for the
// first loop, CPython's decimal module with the truncation the assignment
// does, both as child processes that time their own loop over the same
// iterations. Prints each side's median and the ratios; every side of a
// shape must reach the same total.
//
//   bench_money [ITERATIONS [ROUNDS]]     (default 1000000 and 7)
#include <brenvox/cl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A shape: DAL declarations and loop body (i counts from 1), the same on
// integer cents in Lua (p = 105 cents, rate 22%). The assignments truncate
// to two places, as cents do under integer division (every value here is
// positive).
struct Shape {
  const char* name;
  const char* dal_declarations;  // after "TYPE t = 0, p = 1.05"
  const char* dal_body;
  const char* lua_body;
};

const Shape kShapes[] = {
    {"t = t + p * 1.22", "", "t = t + p * 1.22;", "t = t + p * 122 // 100"},
    {"quantity p * (i % 10 + 1)", "", "t = t + p * (i % 10 + 1);", "t = t + p * (i % 10 + 1)"},
    {"line, VAT rate / 100, sums", ", net, vat, rate = 22.00",
     "{ net = p * (i % 7 + 1); vat = net * rate / 100; t = t + net + vat; }",
     "local net = p * (i % 7 + 1); local vat = net * 22 // 100; t = t + net + vat"},
    {"line, discount over 5.00", ", net, disc",
     "{ net = p * (i % 7 + 1); if (net > 5.00) disc = net * 0.05; else disc = 0; t = t + net - disc; }",
     "local net = p * (i % 7 + 1); local disc = 0; if net > 500 then disc = net * 5 // 100 end; "
     "t = t + net - disc"},
};

std::string dal_program(const char* type, const Shape& shape, long iterations) {
  return std::string(type) + " t = 0, p = 1.05" + shape.dal_declarations + ";\ninteger i;\nfor (i = 1; i <= " +
         std::to_string(iterations) + "; i++) " + shape.dal_body + "\nprint t;\n";
}

std::string lua_program(const Shape& shape, long iterations) {
  return "local n = " + std::to_string(iterations) +
         "\nlocal t, p = 0, 105\n"
         "local start = os.clock()\n"
         "for i = 1, n do " +
         shape.lua_body +
         " end\n"
         "local elapsed = os.clock() - start\n"
         "print(string.format('%.9f %d.%02d', elapsed, t // 100, t % 100))\n";
}

const char* const kPython =
    "import sys, time\n"
    "from decimal import Decimal, ROUND_DOWN\n"
    "n = int(sys.argv[1])\n"
    "t, p, k, q = Decimal(0), Decimal('1.05'), Decimal('1.22'), Decimal('0.01')\n"
    "start = time.perf_counter()\n"
    "for i in range(n):\n"
    "    t = (t + p * k).quantize(q, rounding=ROUND_DOWN)\n"
    "print('%.9f %s' % (time.perf_counter() - start, t))\n";

struct Timing {
  double seconds = 0;
  std::string total;  // digits and point only
};

// A printed total ("$ 1,280,000.0") as its digits, sign and point, without
// the zeros that end its fraction.
std::string plain_number(const std::string& text) {
  std::string out;
  for (char c : text)
    if ((c >= '0' && c <= '9') || c == '.' || c == '-') out += c;
  if (out.find('.') != std::string::npos) {
    while (!out.empty() && out.back() == '0') out.pop_back();
    if (!out.empty() && out.back() == '.') out.pop_back();
  }
  return out;
}

CLHandle session() {
  static CLHandle h = [] {
    CLHandle handle = 0;
    if (CLInit(&handle, "", "", "", "") != 0) {
      std::fprintf(stderr, "bench_money: no engine session\n");
      std::exit(1);
    }
    return handle;
  }();
  return h;
}

Timing run_dal(const std::string& program) {
  CLHandle h = session();
  Timing out;
  const auto start = std::chrono::steady_clock::now();
  if (CLSend(h, program.c_str(), -1) != 0 || CLExec(h) != 0) {
    out.total = "error";
    return out;
  }
  std::vector<char> buffer(256);
  for (;;) {
    uint16_t type = 64, length = 255, scale = 0, flags = 0;
    const int16_t r = CLGetItem(h, -1, &type, &length, &scale, &flags, buffer.data());
    if (r == 0) out.total.assign(buffer.data(), length);
    else if (r != 1 && r != -5) break;
  }
  out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  out.total = plain_number(out.total);
  return out;
}

// A child that prints "SECONDS TOTAL"; no seconds when it cannot run.
Timing run_child(const std::string& command) {
  Timing out;
  FILE* child = popen(command.c_str(), "r");
  if (!child) return out;
  char line[256] = {};
  const bool read = std::fgets(line, sizeof line, child) != nullptr;
  if (pclose(child) != 0 || !read) return out;
  char* rest = nullptr;
  out.seconds = std::strtod(line, &rest);
  out.total = plain_number(rest ? rest : "");
  return out;
}

std::string quoted(const char* script) {
  std::string out = "'";
  for (const char* c = script; *c; ++c) out += *c == '\'' ? std::string("'\\''") : std::string(1, *c);
  return out + "'";
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const long iterations = argc > 1 ? std::atol(argv[1]) : 1000000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
  const std::string iterations_text = std::to_string(iterations);
  struct Side {
    const Shape* shape;
    const char* name;
    std::string dal;      // a DAL program, or
    std::string command;  // a child's command line
    std::vector<double> seconds;
    std::string total;
  };
  std::vector<Side> sides;
  for (const Shape& shape : kShapes) {
    sides.push_back({&shape, "DAL decimal[18,2]", dal_program("decimal[18,2]", shape, iterations), "", {}, ""});
    sides.push_back({&shape, "DAL money[18,2]", dal_program("money[18,2]", shape, iterations), "", {}, ""});
    sides.push_back({&shape, "Lua 5.4 cents", "",
                     "lua5.4 -e " + quoted(lua_program(shape, iterations).c_str()) + " 2>/dev/null", {}, ""});
    if (&shape == &kShapes[0])
      sides.push_back({&shape, "CPython decimal", "",
                       "python3 -c " + quoted(kPython) + " " + iterations_text + " 2>/dev/null", {}, ""});
  }
  for (int round = 0; round < rounds; ++round) {
    for (Side& side : sides) {
      const Timing t = side.dal.empty() ? run_child(side.command) : run_dal(side.dal);
      if (t.seconds > 0) side.seconds.push_back(t.seconds);
      side.total = t.total;
    }
  }
  std::printf("%ld iterations, %d rounds, medians:\n", iterations, rounds);
  bool agree = true;
  for (const Shape& shape : kShapes) {
    std::printf("%s\n", shape.name);
    const Side* first = nullptr;
    double lua = 0, python = 0;
    for (const Side& side : sides) {
      if (side.shape != &shape) continue;
      if (!first) first = &side;
      std::printf("  %-18s %9.2f ms  total %s\n", side.name, median(side.seconds) * 1000, side.total.c_str());
      agree = agree && side.total == first->total;
      if (side.dal.empty()) (std::string(side.name).starts_with("Lua") ? lua : python) = median(side.seconds);
    }
    for (const Side& side : sides) {
      const double dal = median(side.seconds);
      if (side.shape != &shape || side.dal.empty() || dal <= 0) continue;
      std::printf("  %-18s DAL/Lua = %.2f", side.name, lua > 0 ? dal / lua : 0);
      if (python > 0) std::printf("  DAL/CPython decimal = %.2f", dal / python);
      std::printf("\n");
    }
  }
  if (!agree) std::printf("the totals differ\n");
  if (CLHandle h = session()) CLEnd(h);
  return agree ? 0 : 1;
}
