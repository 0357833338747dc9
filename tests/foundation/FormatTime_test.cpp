#include "foundation/FormatTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "foundation/StringConvert.h"

namespace {

// Times are formatted as local time: pin the zone so that results do not
// depend on the machine.
class FormatTimeTest : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
  }
};

std::string Formatted(std::int64_t time, const char16_t* format) {
  std::u16string out = u"stale";
  return Utf16ToUtf8(FormatTime(time, out, format));
}

TEST_F(FormatTimeTest, FormatsWithTheGivenFormat) {
  EXPECT_EQ(Formatted(0, u"%Y-%m-%dT%H:%M:%S"), "1970-01-01T00:00:00");
  EXPECT_EQ(Formatted(1700000000, u"%Y-%m-%dT%H:%M:%S"), "2023-11-14T22:13:20");
  EXPECT_EQ(Formatted(1700000000, u"%c"), "Tue Nov 14 22:13:20 2023");
  EXPECT_EQ(Formatted(-86400, u"%d.%m.%Y"), "31.12.1969");
  EXPECT_EQ(Formatted(0, u"Zeit \u00e9 %H"), "Zeit \xc3\xa9 00");
}

TEST_F(FormatTimeTest, FollowsTheLocalZone) {
  setenv("TZ", "UTC-2", 1);  // two hours east of UTC
  tzset();
  EXPECT_EQ(Formatted(0, u"%H:%M"), "02:00");
}

TEST_F(FormatTimeTest, FailuresGiveAnEmptyText) {
  EXPECT_EQ(Formatted(0, nullptr), "");
  EXPECT_EQ(Formatted(0, u""), "");
  // 127 characters fit, 128 do not.
  std::u16string fits(127, u'x');
  std::u16string tooLong(128, u'x');
  EXPECT_EQ(Formatted(0, fits.c_str()).size(), 127u);
  EXPECT_EQ(Formatted(0, tooLong.c_str()), "");
  // A year beyond what the C library can represent.
  EXPECT_EQ(Formatted(INT64_MAX, u"%Y"), "");
}

}  // namespace
