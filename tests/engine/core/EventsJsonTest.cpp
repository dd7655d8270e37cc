// Event lines and script prints stay valid JSON whatever the values hold.
#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Events.h"

namespace {

using nlohmann::json;

// json::accept reports malformed text by returning false instead of throwing, so a bad line shows
// up as a failed assertion that can print the text.
bool validJson(const std::string& text) {
  return json::accept(text);
}

// maxBytes covers the whole quoted result, both quotes included. Ten \x01 characters at a limit of
// 20 can give at most three six-byte escapes, 2 + 3 * 6 = 20; two-byte letters at a limit of 6
// leave room for two.
TEST(EventsJson, QuotedTextIsValidJsonAndKeepsWhatItCan) {
  struct Case {
    std::string in;
    const char* expected;  // decoded value; nullptr: only check validity
    size_t maxBytes;
  } cases[] = {
      {"plain", "plain", std::string::npos},
      {"Şoför ğüı", "Şoför ğüı", std::string::npos},  // UTF-8 kept
      {std::string("a\x01"
                   "b\x1f"
                   "c\x7f",
                   6),
       "a\x01"
       "b\x1f"
       "c\x7f",
       std::string::npos},
      {"quote \" and \\ back", "quote \" and \\ back", std::string::npos},
      {"\xff\xfe bad", "\xEF\xBF\xBD\xEF\xBF\xBD bad", std::string::npos},          // not UTF-8
      {"\xc3", "\xEF\xBF\xBD", std::string::npos},                                  // cut sequence
      {"\xed\xa0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", std::string::npos},  // surrogate
      {"\xc0\xaf", "\xEF\xBF\xBD\xEF\xBF\xBD", std::string::npos},                  // overlong
      {std::string(10, '\x01'), nullptr, 20},  // an escape is never cut in half
      {"ab\"cd", nullptr, 4},
      {"şşşş", nullptr, 6},  // a letter is never cut in half
  };
  for (const Case& c : cases) {
    const std::string q = dg::jsonQuoted(c.in, c.maxBytes);
    // This must be an ASSERT: json::parse below throws on invalid text.
    ASSERT_TRUE(validJson(q)) << q;
    if (c.maxBytes != std::string::npos) {
      EXPECT_LE(q.size(), c.maxBytes) << q;
    }
    if (c.expected) {
      EXPECT_EQ(json::parse(q).get<std::string>(), c.expected) << q;
    }
  }
}

TEST(EventsJson, EventLinesWithNonFiniteNumbersAndHostileTextStayValid) {
  std::vector<std::string> lines;
  // The lambda captures nothing and reaches the vector through the user pointer. Each line is
  // copied into a std::string, so it can be read after the callback has returned.
  const int id = dg::Events::addListener(
      [](const char* line, void* user) {
        static_cast<std::vector<std::string>*>(user)->push_back(line);
      },
      &lines);
  // JSON needs a six-byte escape for each of these control characters, so this one value takes
  // 54,000 bytes on the line.
  const std::string longName(9000, '\x02');
  dg::Events::emit("odd", {{"inf", std::numeric_limits<double>::infinity()},
                           {"nan", std::numeric_limits<float>::quiet_NaN()},
                           {"name", std::string_view("\x01\xff\"")},
                           {"long", std::string_view(longName)}});
  // Removed before the assertions, since a failing ASSERT leaves the test and the listener would
  // keep a pointer to a dead local.
  dg::Events::removeListener(id);
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_TRUE(validJson(lines[0])) << lines[0].substr(0, 200);
  const json j = json::parse(lines[0]);
  // JSON has no literal for infinity or NaN, so both arrive as null.
  EXPECT_TRUE(j["inf"].is_null());
  EXPECT_TRUE(j["nan"].is_null());
  EXPECT_EQ(j["long"].get<std::string>().size(), longName.size());
  EXPECT_EQ(dg::jsonNumber(1e39, 6), "1e+39");
  // Event numbers take the fewest digits that read back as the same value.
  EXPECT_EQ(dg::jsonShortest(4676 / 100.0), "46.76");
  // Widened to double, 27.3f is about 27.2999992; the flag makes the digits be judged at float
  // precision.
  EXPECT_EQ(dg::jsonShortest(27.3f, true), "27.3");
  EXPECT_EQ(dg::jsonShortest(0.1 + 0.2), "0.30000000000000004");
  EXPECT_EQ(dg::jsonShortest(std::nan("")), "null");
  EXPECT_EQ(dg::jsonNumber(-std::numeric_limits<double>::infinity()), "null");
}

}  // namespace
