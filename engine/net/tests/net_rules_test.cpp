// Table tests of the communication rules: protocol names and families, the
// brand table, service ports, tcp addresses, host file lines and connect
// options.
#include <gtest/gtest.h>

#include "engine/base/error_codes.h"
#include "engine/net/brand_table.h"
#include "engine/net/connect_options.h"
#include "engine/net/host_file.h"
#include "engine/net/protocol_numbers.h"
#include "engine/net/tcp/tcp_address.h"

namespace brenvox::net {
namespace {


// Names match without regard to case, and several aliases lead to one number. The canonical name
// is usually lower case, but "ADM" stays in capitals, and the unknown "carrier" comes back as it
// was given under kProtocolOther.
TEST(NetRules, ProtocolNumbersAndCategories) {
  struct Case {
    const char* name;
    std::int32_t number;
    const char* canonical;
  } cases[] = {{"tcp", kProtocolTcp, "tcp"},     {"TCPIP", kProtocolTcp, "tcp"},  {"mactcp", kProtocolTcp, "tcp"},
               {"Adsp", kProtocolAdsp, "adsp"},  {"internal", kProtocolMem, "mem"}, {"MEM", kProtocolMem, "mem"},
               {"local", kProtocolPpc, "ppc"},   {"ipc", kProtocolIpc, "ipc"},     {"ADM", kProtocolAdm, "ADM"},
               {"carrier", kProtocolOther, "carrier"}};
  for (const Case& c : cases) {
    EXPECT_EQ(protocol_number(c.name), c.number) << c.name;
    EXPECT_EQ(canonical_protocol_name(c.name), c.canonical) << c.name;
  }
  // Code 0 gets no category, so success stays a plain zero whatever the protocol.
  EXPECT_EQ(protocol_error_word(kProtocolTcp, 0), 0u);
  EXPECT_EQ(protocol_error_word(kProtocolTcp, err::kConnectionLost),
            wire::make_status_word(err::kCategoryTcp, err::kConnectionLost));
  EXPECT_EQ(wire::status_high(protocol_error_word(kProtocolAdm, err::kProtocolNotAvailable)),
            err::kCategorySharedMemory);
  // An unknown protocol has no category of its own, so the high part of the word stays 0.
  EXPECT_EQ(wire::status_high(protocol_error_word(kProtocolOther, err::kConnectionLost)), 0);
}

TEST(NetRules, BrandTable) {
  EXPECT_EQ(brand_number("http"), kBrandHttp);
  // brand_number goes by the name and not by the description, so this text finds no brand here
  // although the lookup by description below accepts it.
  EXPECT_EQ(brand_number("Melbrin Gateway"), kBrandNone);
  ASSERT_TRUE(brand_record_by_description("melbrin gateway"));
  EXPECT_STREQ(brand_record_by_description("melbrin gateway")->name, "MELBRIN");
  EXPECT_EQ(brand_service_type("quorvant"), "NBP002Quorvant");
  EXPECT_EQ(brand_service_type("melbrin"), "VARDUNE002MELBRIN");
  EXPECT_EQ(brand_service_type("quillet"), "NBP002quillet");
  // A name outside the table comes back unchanged, with no prefix.
  EXPECT_EQ(brand_service_type("Nothing"), "Nothing");
  ASSERT_TRUE(brand_record_by_service_type("NBP002Quorvant"));
  EXPECT_STREQ(brand_record_by_service_type("NBP002Quorvant")->name, "Quorvant");
  // Unlike the lookups by name and description, this one is sensitive to case.
  EXPECT_FALSE(brand_record_by_service_type("nbp002Quorvant"));
  const BrandRecord* r = brand_record_by_name("tolvast");
  ASSERT_TRUE(r);
  EXPECT_STREQ(r->types, "YYYYYYYYYYYYYYNN");
  EXPECT_STREQ(r->stmts, "YYYYYYYYNNYY");
}

// A numeric service is the port itself plus an offset for the brand: "80" gives 80 for Quorvant
// and 81 for HTTP. A result outside 1 to 65535 gives 0, so "65535" is accepted without a brand but
// refused for http, where it would be 65536.
TEST(NetRules, ServicePorts) {
  struct Case {
    const char* service;
    const char* brand;
    std::uint16_t port;
  } cases[] = {
      {"5432", nullptr, 5432},     {"  80  ", "Quorvant", 80}, {"80", "HTTP", 81},     {"65535", nullptr, 65535},
      {"0", nullptr, 0},           {"65536", nullptr, 0},      {"-5", nullptr, 0},     {"65535", "http", 0},
      {"99999999999", nullptr, 0}, {"", nullptr, 50370 + 1},
  };
  for (const Case& c : cases) EXPECT_EQ(service_port(c.service, c.brand), c.port) << c.service;
  // A name lands in its brand's range, the same name always on the same port.
  for (const char* name : {"Acqua", "ACQUA", "server with spaces", "x"}) {
    const std::uint16_t plain = service_port(name, nullptr);
    // Without a brand, names are spread over 503 ports, from 50370 to 50872.
    EXPECT_GE(plain, 50370);
    EXPECT_LE(plain, 50370 + 502);
    const std::uint16_t melbrin = service_port(name, "MELBRIN");
    // The range for MELBRIN lies two widths of 503 lower, from 49364 to 49866, so the two ranges
    // do not overlap.
    EXPECT_GE(melbrin, 50370 - 2 * 503);
    EXPECT_LE(melbrin, 50370 - 2 * 503 + 502);
    // Here the brand may also be given by its description, unlike in brand_number.
    EXPECT_EQ(service_port(name, "Melbrin Gateway"), melbrin);
  }
  // Case in the server name does not change the port, so clients that spell it differently still
  // meet at the same one.
  EXPECT_EQ(service_port("Acqua", nullptr), service_port("acqua", nullptr));
}

// Text without a leading backslash is read like \o, as host and service in one. Otherwise \z gives
// the host, \n the service and \b the brand; what is missing falls back to localhost, the server
// name and Quorvant. The 41-character server name is refused.
TEST(NetRules, TcpAddresses) {
  struct Case {
    const char* server;
    const char* options;
    ErrorCode result;
    const char* host;
    const char* service;
    const char* brand;
  } cases[] = {
      {"Acqua", "\\o127.0.0.1:5000", 0, "127.0.0.1", "5000", "Quorvant"},
      {"Acqua", "127.0.0.1:5000", 0, "127.0.0.1", "5000", "Quorvant"},
      {"Acqua", "\\zdbhost", 0, "dbhost", "Acqua", "Quorvant"},
      {"Acqua", "\\ndbsvc \\zdbhost \\bHTTP", 0, "dbhost", "dbsvc", "HTTP"},
      {"Acqua", "\\pmem\\x1", 0, "localhost", "Acqua", "Quorvant"},
      {"Acqua", "ab", err::kInvalidConnectOptions, "", "", ""},
      {"Acqua", nullptr, err::kInvalidConnectOptions, "", "", ""},
      {"", "\\o1.2.3.4:1", err::kInvalidServerName, "", "", ""},
      {"A2345678901234567890123456789012345678901", "\\o1.2.3.4:1", err::kInvalidServerName, "", "", ""},
  };
  for (const Case& c : cases) {
    TcpAddress a;
    EXPECT_EQ(parse_tcp_address(c.server, c.options, &a), c.result) << c.options;
    // A refused address is checked for its error only; the empty strings in those rows are not
    // compared.
    if (c.result) continue;
    EXPECT_EQ(a.host, c.host) << c.options;
    EXPECT_EQ(a.service, c.service) << c.options;
    EXPECT_EQ(a.brand, c.brand) << c.options;
  }
}

// The line is split at its first two colons, so an address in the options keeps its own. Quotes
// let a name contain a colon, and a backslash lets it contain a quote. The protocol is stored in
// canonical form, a trailing carriage return is dropped, and a 45-character name is cut to 41.
TEST(NetRules, HostFileLines) {
  struct Case {
    const char* line;
    bool kept;
    const char* name;
    const char* protocol;
    const char* options;
  } cases[] = {
      {"Acqua:tcp:127.0.0.1:5000", true, "Acqua", "tcp", "127.0.0.1:5000"},
      {"Acqua:TCPIP:\\o127.0.0.1:5000\r", true, "Acqua", "tcp", "\\o127.0.0.1:5000"},
      {"Acqua:internal", true, "Acqua", "mem", ""},
      {"\"Sede: Nord\":ipc:x", true, "Sede: Nord", "ipc", "x"},
      {"\"a\\\"b\":tcp:", true, "a\"b", "tcp", ""},
      {"Acqua::opts", true, "Acqua", "", "opts"},
      {"Acqua", false, "", "", ""},
      {"", false, "", "", ""},
      {"A23456789012345678901234567890123456789012345:tcp:x", true,
       "A2345678901234567890123456789012345678901", "tcp", "x"},
  };
  for (const Case& c : cases) {
    auto h = parse_host_line(c.line);
    // A line without a colon yields no entry at all; one colon is enough, and the options are then
    // empty.
    ASSERT_EQ(h.has_value(), c.kept) << c.line;
    if (!h) continue;
    EXPECT_EQ(h->name, c.name) << c.line;
    EXPECT_EQ(h->protocol, c.protocol) << c.line;
    EXPECT_EQ(h->options, c.options) << c.line;
  }
}

TEST(NetRules, ConnectOptions) {
  EXPECT_EQ(connect_option("\\c desk7 \\a app", 'c', 32), "desk7");
  EXPECT_EQ(connect_option("\\C desk7", 'c', 32), "desk7");
  // An option with no value is passed over, and the search goes on to the next one with the same
  // letter.
  EXPECT_EQ(connect_option("\\c \\c second", 'c', 32), "second");
  // The last argument is the greatest length: a longer value is cut, not refused.
  EXPECT_EQ(connect_option("\\c abcdef", 'c', 3), "abc");
  EXPECT_EQ(connect_option("\\a x", 'c', 32), "");
  std::string buffer;
  // Text without a backslash is taken as an address: it gets the \o prefix and loses its trailing
  // blanks.
  append_connect_options(&buffer, "127.0.0.1:5000  ");
  EXPECT_EQ(buffer, "\\o127.0.0.1:5000");
  // Text that already starts with a backslash is added as it stands, directly behind what the
  // buffer holds.
  append_connect_options(&buffer, "\\c desk");
  EXPECT_EQ(buffer, "\\o127.0.0.1:5000\\c desk");
}

}  // namespace
}  // namespace brenvox::net
