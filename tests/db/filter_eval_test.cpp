// Filter expressions evaluated over a small table with one field of every type: which
// records each expression accepts, and the message each faulty expression raises.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/date_time.h"
#include "db/db_error.h"
#include "db/filter_parser.h"
#include "db/storage.h"
#include "db/table.h"
#include "support/db_fixture.h"

namespace qv {
namespace {

using Ids = std::vector<int>;
// In these four pairs the first flag makes text comparison ignore case, and the second turns off
// partial keys, so that a trailing "*" counts as an ordinary character.
constexpr TFilterOptions kPlain{};
constexpr TFilterOptions kCase{true, false};
constexpr TFilterOptions kWhole{false, true};
constexpr TFilterOptions kCaseWhole{true, true};

// Dereferences the result of EncodeDateTime without a check, so it must be given a date and time
// that exist.
double At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return *EncodeDateTime({y, mo, d, h, mi, s, ms});
}

// The rows are filled by position, so the order of these members must match the initialisers in
// Rows(). The record id is missing on purpose, since the table assigns it.
struct TRow {
  const char* Name;
  const char* Code;
  int Small, Int, Word;
  bool Flag;
  double Real, Money, Day, Clock, Stamp;
  int64_t Big;
  std::vector<uint8_t> Data;
  const char* Memo;
};

// Records get ids 1 to 4 from the auto-increment field.
const std::vector<TRow>& Rows() {
  // The values are picked to tell cases apart. Record 3 has a real "*" in its name, record 4 a
  // quote and double-byte characters, and its Data holds the code page 936 bytes of the same two
  // characters. Clock values are times on 1899-12-30, day zero of this date format. Changing a
  // value can alter the expected ids in many tests.
  static const std::vector<TRow> rows = {
      {"Abc",
       "A1",
       -5,
       100,
       65535,
       true,
       1.5,
       10.25,
       At(2006, 7, 8),
       At(1899, 12, 30, 10, 30),
       At(2006, 7, 8, 10, 30),
       int64_t(1) << 40,
       {'b', 'l', 'o', 'b', '1'},
       "备注一"},
      {"abd",
       "b2",
       3,
       -7,
       0,
       false,
       -2,
       0,
       At(2005, 1, 1),
       At(1899, 12, 30, 23, 59, 59),
       At(2005, 1, 1),
       -1,
       {},
       "second"},
      {"Ab*",
       "C3",
       0,
       2,
       7,
       true,
       3,
       3,
       At(2010, 12, 31),
       At(1899, 12, 30),
       At(2010, 12, 31, 23, 0, 0, 500),
       5000000000,
       {'x'},
       ""},
      {"It's 北京",
       "D",
       200,
       0,
       1,
       false,
       0.25,
       99.99,
       At(1999, 2, 3),
       At(1899, 12, 30, 12),
       At(1999, 2, 3, 12),
       0,
       {0xB1, 0xB1, 0xBE, 0xA9},
       "  padded  "},
  };
  return rows;
}

// Expected lists ids in primary key order. The comparison is of whole vectors, so the order counts
// as well as the set.
struct TCase {
  std::string Filter;
  TFilterOptions Options;
  Ids Expected;
};

class FilterExprTest : public ::testing::Test {
 protected:
  // Order matters here: the stream must exist before records are appended through its name, and
  // the table is opened last, on the same name, so that it sees the four finished records.
  void SetUp() override {
    TDatabaseSchema schema;
    schema.Tables = {test::EveryTypeTable()};
    mem = std::make_unique<TMemoryStream>(BuildDatabaseImage(schema));
    test::AppendRecords(
        mem->Name(), "T", int(Rows().size()),
        [](TTinyTable& t, int i) {
          const TRow& r = Rows()[size_t(i)];
          t.FieldByName("name").SetAsString(r.Name);
          t.FieldByName("code").SetAsString(r.Code);
          t.FieldByName("small").SetAsInteger(r.Small);
          t.FieldByName("int").SetAsInteger(r.Int);
          t.FieldByName("word").SetAsInteger(r.Word);
          t.FieldByName("flag").SetAsBoolean(r.Flag);
          t.FieldByName("real").SetAsFloat(r.Real);
          t.FieldByName("money").SetAsFloat(r.Money);
          t.FieldByName("day").SetAsDateTime(r.Day);
          t.FieldByName("clock").SetAsDateTime(r.Clock);
          t.FieldByName("stamp").SetAsDateTime(r.Stamp);
          t.FieldByName("big").SetAsLargeInt(r.Big);
          test::SetBlob(t, "data", r.Data);
          t.FieldByName("memo").SetAsString(r.Memo);
        },
        mtMemory);
    table.SetMediumType(mtMemory);
    table.SetDatabaseName(mem->Name());
    table.SetTableName("T");
    table.Open();
  }

  // Ids of the records the filter accepts, in primary key order.
  Ids Accepted(const std::string& filter, TFilterOptions opt) {
    // Filtering is off while the text and the options change, so the table never filters with the
    // new text and the options of the previous case. Switching it on applies both together.
    table.SetFiltered(false);
    table.SetFilter(filter);
    table.SetFilterOptions(opt);
    table.SetFiltered(true);
    Ids out;
    for (table.First(); !table.Eof(); table.Next())
      out.push_back(table.FieldByName("id").AsInteger());
    return out;
  }

  void Check(const std::vector<TCase>& cases) {
    for (const TCase& c : cases) {
      // Some filters are generated and very long; the trace shows just their first 80 characters.
      SCOPED_TRACE(c.Filter.substr(0, 80));
      EXPECT_EQ(Accepted(c.Filter, c.Options), c.Expected);
    }
  }

  // Parses without evaluating a record, so a fault listed in these tests must be found in the text
  // and the field types alone. "(parsed)" is returned when nothing was raised, and it matches no
  // expected message, so a missing error shows up as a failure.
  std::string ErrorOf(const std::string& filter) {
    TFilterParser parser(table);
    try {
      parser.Parse(filter);
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(parser.Nodes().Count(), 0u) << "a failed parse leaves no nodes";
      return e.what();
    }
    return "(parsed)";
  }

  // Declared before the table so that it is destroyed after it: the table still has the database
  // open when it goes.
  std::unique_ptr<TMemoryStream> mem;
  TTinyTable table;
};

TEST_F(FilterExprTest, TextComparesWithPartialKeysAndCaseOptions) {
  Check({
      {"name = 'Ab*'", kPlain, {1, 3}},  // only the characters before the "*"
      {"name = 'Ab*'", kWhole, {3}},
      {"name = 'Ab*'", kCase, {1, 2, 3}},
      {"name = 'ab*'", kCaseWhole, {3}},
      {"'Ab*' = name", kPlain, {3}},  // the prefix belongs to the right operand only
      {"name = '*'", kPlain, {1, 2, 3, 4}},
      {"name <> 'Ab*'", kPlain, {2, 4}},
      {"name = 'It''s 北京'", kPlain, {4}},
      {"name < 'a'", kPlain, {1, 3, 4}},  // code page 936 order: upper case first
      {"name < 'a'", kCase, {}},
      {"code = 'b2'", kPlain, {2}},
      {"code > 'B'", kCase, {2, 3, 4}},
      {"memo = '备注一'", kPlain, {1}},  // memo and blob values compare as text
      {"data = '北京'", kPlain, {4}},
      {"name = '北京😀'", kPlain, {}},  // a character without a code page 936 form
  });
}

TEST_F(FilterExprTest, LikeMatchesWholeCharacters) {
  // LIKE must cover the whole value, so 'Ab' without "%" finds nothing, and "*" has no part in it.
  // In '%''s __' the "%" takes "It", and the two "_" take the two Chinese characters, four bytes
  // in code page 936. "%" may also match nothing, as between the b and c of Abc.
  Check({
      {"name LIKE 'Ab%'", kPlain, {1, 3}},
      {"name LIKE 'a_d'", kPlain, {2}},
      {"name LIKE 'A_D'", kPlain, {}},
      {"name LIKE 'A_D'", kCase, {2}},
      {"name LIKE '%京'", kPlain, {4}},
      {"name LIKE '%''s __'", kPlain, {4}},  // "_" is one double-byte character
      {"name LIKE '%'", kPlain, {1, 2, 3, 4}},
      {"name LIKE 'Ab'", kPlain, {}},
      {"name LIKE '%b%c'", kPlain, {1}},
      {"code LIKE '_2'", kPlain, {2}},
      {"data LIKE 'blob%'", kPlain, {1}},
  });
}

TEST_F(FilterExprTest, NumbersCompareAndComputeAcrossTypes) {
  // Operands of different types are brought together before the operation. For record 1, small * 2
  // + word is -10 + 65535 = 65525, and word must be read as unsigned for that. Dividing two
  // integers gives a fraction, so 7 / 2 * 2 is 7 and not 6. A minus sign directly before a number
  // belongs to the constant, which is why int - -7 is accepted: for record 2 it is -7 + 7 = 0.
  Check({
      {"small < int", kPlain, {1, 3}},
      {"word > small", kPlain, {1, 3}},
      {"word = 65535", kPlain, {1}},
      {"real < int", kPlain, {1}},
      {"real = 1.5", kPlain, {1}},
      {"money = 10.25", kPlain, {1}},
      {"big > 4294967296", kPlain, {1, 3}},
      {"big = 1099511627776", kPlain, {1}},
      {"big + 1 = 0", kPlain, {2}},
      {"int = 100.0", kPlain, {1}},
      {"1e2 = int", kPlain, {1}},
      {"-5 = small", kPlain, {1}},
      {"int - -7 = 0", kPlain, {2}},
      {"int-1 = 99", kPlain, {1}},
      {"int + 1 = 101", kPlain, {1}},
      {"small * 2 + word = 65525", kPlain, {1}},
      {"3 / 2 = 1.5", kPlain, {1, 2, 3, 4}},
      {"3 + 2 = 5", kPlain, {1, 2, 3, 4}},
      {"7 / 2 * 2 = 7", kPlain, {1, 2, 3, 4}},
      {"2 + 3 * 4 = 14", kPlain, {1, 2, 3, 4}},
      {"int / 0 > 1e308", kPlain, {1, 3}},  // infinities; 0 / 0 is NaN and matches nothing
      {"2147483647 + word = -2147483648", kPlain, {4}},  // 32-bit integers wrap
      {"int IN (100, 2)", kPlain, {1, 3}},
      {"int IN (1 + 1, 50 * 2)", kPlain, {1, 3}},
      {"real IN (1.5, 100)", kPlain, {1}},
  });
}

TEST_F(FilterExprTest, BooleansAndPrecedence) {
  // AND binds tighter than OR in both spellings: record 2 passes through flag = False AND int < 0,
  // record 3 through word = 7. Grouping the OR first would lose record 3 either way. NOT reaches
  // over a whole comparison, but not beyond it.
  Check({
      {"flag", kPlain, {1, 3}},
      {"flag = True", kPlain, {1, 3}},
      {"flag <> TRUE", kPlain, {2, 4}},
      {"NOT flag", kPlain, {2, 4}},
      {"NOT int = 100", kPlain, {2, 3, 4}},  // NOT (int = 100)
      {"NOT (int = 100 OR int = 2)", kPlain, {2, 4}},
      {"flag = False AND int < 0 OR word = 7", kPlain, {2, 3}},
      {"word = 7 OR flag = False AND int < 0", kPlain, {2, 3}},
      {"true", kPlain, {1, 2, 3, 4}},
      {"FALSE", kPlain, {}},
  });
}

TEST_F(FilterExprTest, DatesTimesAndDateTimes) {
  // Slashed dates are month first, so '1/2/2005' is one day after record 2's day. The unit of a
  // difference depends on the operands: a date field minus a date constant counts days, the other
  // differences here milliseconds. For record 1, stamp - day is 10.5 hours, 10.5 * 3600000 =
  // 37800000, and its clock minus '10:00' is 30 minutes, 1800000.
  Check({
      {"day = '7/8/2006'", kPlain, {1}},
      {"day = '7/8/06'", kPlain, {1}},
      {"day = '2006-07-08'", kPlain, {1}},
      {"'7/8/2006' = day", kPlain, {1}},
      {"day = stamp", kPlain, {2}},  // a date is the date-time at its midnight
      {"stamp >= '7/8/2006'", kPlain, {1, 3}},
      {"stamp > '12/31/2010 22:59:59'", kPlain, {3}},
      {"stamp = '2010-12-31T23:00:00.500'", kPlain, {3}},
      {"clock > '10:00 PM'", kPlain, {2}},
      {"clock = '10:30 AM'", kPlain, {1}},
      {"clock = '上午10:30'", kPlain, {1}},
      {"clock = '12 PM'", kPlain, {4}},
      {"clock < '12:00:00'", kPlain, {1, 3}},
      {"YEAR(day) = 2006", kPlain, {1}},
      {"MONTH(stamp) = 12 AND DAY(stamp) = 31", kPlain, {3}},
      {"HOUR(clock) = 23 AND MINUTE(clock) = 59 AND SECOND(clock) = 59", kPlain, {2}},
      {"HOUR(stamp) = 12", kPlain, {4}},
      {"day - '1/1/2005' = 0", kPlain, {2}},         // days
      {"'1/2/2005' - day = 86400000", kPlain, {2}},  // milliseconds
      {"stamp - day = 37800000", kPlain, {1}},       // from the date's midnight
      {"clock - '10:00' = 1800000", kPlain, {1}},
      {"day - 1 < day - 0", kPlain, {1, 2, 3, 4}},
      {"GETDATE() > stamp", kPlain, {1, 2, 3, 4}},
      {"day IN ('7/8/2006', '1/1/2005')", kPlain, {1, 2}},
  });
}

TEST_F(FilterExprTest, FunctionsAndTextArithmetic) {
  // The "b" part starts at character 257. Two characters from position 256 therefore give "ab" if
  // the constant is kept whole, and "a" if it is cut after 256, which is what the case below
  // expects.
  std::string long300 = std::string(256, 'a') + std::string(44, 'b');
  // SUBSTRING counts characters from 1: in "It's 北京" the sixth is 北, and a length of 9 running
  // past the end returns what is there. A start of 0, a start beyond the end and a negative length
  // each give an empty text instead of an error.
  Check({
      {"UPPER(name) = 'ABC'", kPlain, {1}},
      {"LOWER(name) = 'abc'", kPlain, {1}},
      {"UPPER(name) = 'IT''S 北京'", kPlain, {4}},
      {"upper(code) = 'B2'", kPlain, {2}},
      {"SUBSTRING(name, 2, 2) = 'bc'", kPlain, {1}},
      {"SUBSTRING(name, 6, 9) = '北京'", kPlain, {4}},  // counted in characters
      {"SUBSTRING(name, 0, 2) = '' AND SUBSTRING(name, 99, 1) = '' AND SUBSTRING(name, 1, -1) = ''",
       kPlain,
       {1, 2, 3, 4}},
      {"TRIM(memo) = 'padded'", kPlain, {4}},
      {"TRIMLEFT(memo) = 'padded  '", kPlain, {4}},
      {"TRIMRIGHT(memo) = '  padded'", kPlain, {4}},
      {"name + '!' = 'Abc!'", kPlain, {1}},
      {"name + code = 'abdb2'", kPlain, {2}},
      // Text constants keep their first 256 characters.
      {"SUBSTRING('" + long300 + "', 256, 2) = 'a'", kPlain, {1, 2, 3, 4}},
      // Field names equal to function names stay fields without "(".
      {"/* note */ [name] = 'Abc'", kPlain, {1}},
      {"name='Abc'", kPlain, {1}},
      {"\tint\n=\r100", kPlain, {1}},
      {"int IN(100)", kPlain, {1}},
  });
}

TEST_F(FilterExprTest, FaultsRaiseTheirMessages) {
  const std::string tooDeep = "过滤表达式嵌套过深";
  const std::string mismatch = "表达式中类型不匹配";
  // No parentheses are needed to nest too deeply: a long run of one operator counts against the
  // same limit, as the last case shows.
  std::string longChain = "flag";
  for (int i = 0; i < 1500; ++i) longChain += " AND flag";
  // Syntax errors quote the token where parsing stopped, or 什么都没有 when the text ended too soon.
  // Type errors share one message, whether the cause is an operand, a constant that is no valid
  // date or time, the number of arguments, or a result that is not Boolean. A new kind of fault
  // needs its exact text here.
  const struct {
    std::string Filter, Message;
  } cases[] = {
      {"int > 1 > 2", "过滤表达式不正确地被终止"},
      {"int = 1 int", "过滤表达式不正确地被终止"},
      {"int IN ()", "IN 预测列表不能为空白"},
      {"int IN 5", "'(' 期待，但是 '5' 却被找到"},
      {"int IN (1 2)", "')' 或 ',' 期待，但是 '2' 却被找到"},
      {"UPPER(name 'x') = 'a'", "')' 或 ',' 期待，但是 'x' 却被找到"},
      {"(int = 1", "')' 期待，但是 什么都没有 却被找到"},
      {"GETDATE(1) > stamp", "')' 期待，但是 '1' 却被找到"},
      {"int = ", "期待表达式，但是 什么都没有 却找到"},
      {"int = )", "期待表达式，但是 ')' 却找到"},
      {"UPPER() = 'x'", "期待表达式，但是 ')' 却找到"},
      {"- int = 1", "期待表达式，但是 '-' 却找到"},
      {"int = 1.2.3", "期待表达式，但是 '1.2.3' 却找到"},
      {"int = 1 AND AND", "期待表达式，但是 'AND' 却找到"},
      {"", "期待表达式，但是 什么都没有 却找到"},
      {"name = 'abc", "未终止的字串常量"},
      {"[name = 'x'", "未终止的字段名称"},
      {"int # 1", "无效的过滤表达式字符: '#'"},
      {"int != 1", "无效的过滤表达式字符: '!'"},
      {"/* a * b */ int = 1", "无效的过滤表达式字符: '/'"},
      {"/* open int = 1", "无效的过滤表达式字符: '/'"},
      {"nosuch = 1", "Field 'nosuch' not found"},
      {"name = 1", mismatch},
      {"flag > True", mismatch},
      {"day = 'someday'", mismatch},
      {"day = '2/30/2006'", mismatch},
      {"clock = '13:00 PM'", mismatch},
      {"clock = day", mismatch},
      {"name LIKE int", mismatch},
      {"int AND flag", mismatch},
      {"NOT int", mismatch},
      {"UPPER(int) = 'x'", mismatch},
      {"UPPER(name, name) = 'x'", mismatch},
      {"SUBSTRING(name, int, 1) = 'x'", mismatch},
      {"SUBSTRING(name, 1.5, 1) = 'x'", mismatch},
      {"YEAR(clock) = 1", mismatch},
      {"HOUR(day) = 1", mismatch},
      {"int", mismatch},  // the whole expression must be Boolean
      {"name", mismatch},
      {"day + 1 = day", mismatch},
      {"day - clock = 0", mismatch},
      {"name - 'x' = ''", mismatch},
      {"name * 2 = 1", mismatch},
      {"int IN (1, 'x')", mismatch},
      {"GETDATE() - 'never' = 1", mismatch},
      {std::string(150, '(') + "flag" + std::string(150, ')'), tooDeep},
      {longChain, tooDeep},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.Filter), c.Message) << c.Filter.substr(0, 60);
}

// Together with the too-deep cases above, this brackets the limits without fixing them exactly: 99
// parentheses pass and 150 fail, and a chain of 990 operators passes where one of 1500 fails.
TEST_F(FilterExprTest, ExpressionsJustInsideTheLimitsEvaluate) {
  std::string chain = "int";
  for (int i = 0; i < 990; ++i) chain += "+0";
  // One call here and 40 from the loop make 41 openings, which the 41 closing parentheses in the
  // case below must match.
  std::string nested = "UPPER(";
  for (int i = 0; i < 40; ++i) nested = "UPPER(" + nested;
  Check({
      {chain + " = 100", kPlain, {1}},
      {std::string(99, '(') + "flag" + std::string(99, ')'), kPlain, {1, 3}},
      {nested + "name" + std::string(41, ')') + " = 'ABC'", kPlain, {1}},
  });
}

TEST_F(FilterExprTest, ResourceLimitsStopHugeExpressions) {
  std::string list = "int IN (0";
  // A list grows in width and not in depth, so the nesting limit does not catch it. The refusal
  // has to come while parsing, since ErrorOf does not evaluate.
  for (int i = 0; i < 100000; ++i) list += ",0";
  EXPECT_EQ(ErrorOf(list + ")"), "过滤表达式过于复杂");
  // Each "+" copies what it joins: 800 constants of 256 characters would produce about
  // 80 MB of text for every record.
  std::string chain = "'" + std::string(256, 'x') + "'";
  // The chain has 800 operators, fewer than the 990 that are known to pass, so Parse succeeds and
  // the error comes from Evaluate. Joining step by step copies 2, 3, up to 801 pieces of 256
  // characters, about 82 million in total, although the final text has just 205056.
  for (int i = 0; i < 800; ++i) chain += " + '" + std::string(256, 'x') + "'";
  TFilterParser parser(table);
  parser.Parse(chain + " = name");
  try {
    parser.Evaluate({});
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "过滤表达式过于复杂");
  }
}

TEST_F(FilterExprTest, GetDateIsFixedWhenTheTextIsParsed) {
  TFilterParser parser(table);
  parser.Parse("GETDATE() > stamp");
  // Points into the parser's own nodes, so it is used here only while the parser lives and parses
  // nothing else. The root is the ">" and its left operand the GETDATE call.
  const TExprNode* now = parser.Nodes().Root()->Left;
  ASSERT_EQ(now->Function, fnGetDate);
  const double parsedAt = now->FloatValue;
  EXPECT_NEAR(parsedAt, DateTimeToMSecs(NowDateTime()), 60000.0);
  // Lets the clock move on, so an evaluation that read the time again would change the stored
  // value and fail the exact comparison below.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(parser.Evaluate({}));
  EXPECT_EQ(now->FloatValue, parsedAt);
}

}  // namespace
}  // namespace qv
