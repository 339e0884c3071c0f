// Evaluating filter expression nodes for the record under test.
#include <cmath>

#include "base/date_time.h"
#include "db/db_error.h"
#include "db/filter_messages.h"
#include "db/filter_parser.h"
#include "db/filter_text.h"

namespace qv {

namespace {

constexpr double kMSecsPerDayF = 86400000.0;
// Text buffers above this size are given back after their parent used them, so a long
// expression over large values holds only what the current path needs.
constexpr size_t kKeepTextCapacity = 4096;

bool HoldsFloat(int type) {
  return type == ftFloat || type == ftCurrency || type == ftDateTime;
}
double AsDouble(const TExprNode& n) {
  return HoldsFloat(n.DataType) ? n.FloatValue : double(n.IntValue);
}

// Integer arithmetic wraps around like the stored widths do, without overflow in C++.
int64_t Wrap(uint64_t v, int type) {
  // The cast to 32 bits keeps the low half and its sign, so 2147483647 + 1 becomes -2147483648.
  return type == ftLargeint ? int64_t(v) : int64_t(int32_t(uint32_t(v)));
}

// Converting a double outside the int64_t range is undefined in C++, so such values are clamped
// first. The bound 9.2e18 lies a little below 2^63.
int64_t SaturatedInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9.2e18) return INT64_MAX;
  if (v <= -9.2e18) return INT64_MIN;
  return int64_t(v);
}

void Release(TExprNode* n) {
  if (n && n->TextBuf.capacity() > kKeepTextCapacity) {
    // Swapping with an empty string really frees the memory, which clear() need not do. The view
    // is emptied as well, since it would point into the freed buffer.
    std::string().swap(n->TextBuf);
    n->TextValue = {};
  }
}

// Day number and milliseconds of the day of a date-time held as milliseconds.
void SplitMSecs(double ms, int64_t& day, int64_t& time) {
  if (!std::isfinite(ms) || std::fabs(ms) > 1e18) ms = 0;
  // Rounding down keeps the time part from going negative: -1 ms is day -1 with 86,399,999 ms, not
  // day 0 with -1 ms.
  const double d = std::floor(ms / kMSecsPerDayF);
  day = int64_t(d);
  time = int64_t(ms - d * kMSecsPerDayF);
}

int DatePart(int64_t dayNumber, TExprFunction fn) {
  if (dayNumber < 1 || dayNumber > 3652059) return 0;  // outside 0001-01-01 .. 9999-12-31
  TDateTimeParts p = DecodeDateTime(double(dayNumber - kDateDelta));
  return fn == fnYear ? p.Year : (fn == fnMonth ? p.Month : p.Day);
}

int TimePart(int64_t ms, TExprFunction fn) {
  ms %= kMSecsPerDay;
  // The remainder of a negative number is negative in C++, so one day is added to bring it back
  // into 0 to 86,399,999.
  if (ms < 0) ms += kMSecsPerDay;
  if (fn == fnHour) return int(ms / 3600000);
  if (fn == fnMinute) return int(ms / 60000 % 60);
  return int(ms / 1000 % 60);
}

}  // namespace

// Evaluate refills the budget for each record. The test comes before the subtraction because
// FTextBudget is unsigned and would wrap to a huge allowance.
void TExprParserBase::ChargeText(size_t bytes) {
  if (bytes > FTextBudget) throw EDatabaseError(filtermsg::kTooComplex);
  FTextBudget -= bytes;
}

// Kept small: it recurses once per tree level; the work is in the helpers.
void TExprParserBase::EvalNode(TExprNode& n) {
  switch (n.Kind) {
    case enConst:
      return;
    case enField:
      ReadField(n);
      return;
    case enFunc:
      for (TExprNode* a : n.ArgList) EvalNode(*a);
      EvalFunction(n);
      // The arguments may go only now: EvalFunction reads their text and leaves its own result in
      // this node.
      for (TExprNode* a : n.ArgList) Release(a);
      return;
    case enOperator:
      EvalOperator(n);
      return;
  }
}

bool TExprParserBase::EvalCompare(TExprOperator op, const TExprNode& l, const TExprNode& r) const {
  TCompareOptions opt;
  opt.CaseInsensitive = FOptions.CaseInsensitive;
  // Only a constant on the right can ask for a partial comparison. opIn passes through here too,
  // so a partial constant in an IN list is treated like one after "=".
  if (!FOptions.NoPartialCompare && r.DataType == ftString) opt.PrefixLen = r.PartialLength;
  const int c = CompareTypedValues(l.Typed(), r.Typed(), opt);
  switch (op) {
    case opEQ:
    case opIn:
      return c == 0;
    case opNE:
      return c != 0;
    case opGT:
      return c > 0;
    case opGE:
      return c >= 0;
    case opLT:
      return c < 0;
    case opLE:
      return c <= 0;
    default:
      return false;
  }
}

void TExprParserBase::EvalOperator(TExprNode& n) {
  TExprNode& l = *n.Left;
  EvalNode(l);
  switch (n.Operator) {
    case opNot:
      n.IntValue = !l.AsBoolean();
      return;
    case opAnd:
      // The right side is evaluated only when the left is true. Otherwise its node may still hold
      // the value of an earlier record, which && below keeps from being read.
      if (l.AsBoolean()) EvalNode(*n.Right);
      n.IntValue = l.AsBoolean() && n.Right->AsBoolean();
      return;
    case opOr:
      if (!l.AsBoolean()) EvalNode(*n.Right);
      n.IntValue = l.AsBoolean() || n.Right->AsBoolean();
      return;
    case opIn:
      n.IntValue = 0;
      // Elements are evaluated one by one and the loop ends at the first hit, so later ones cost
      // nothing. The left value has to stay until the last comparison.
      for (TExprNode* e : n.ArgList) {
        EvalNode(*e);
        const bool hit = EvalCompare(opIn, l, *e);
        Release(e);
        if (hit) {
          n.IntValue = 1;
          break;
        }
      }
      Release(&l);
      return;
    default:
      break;
  }
  TExprNode& r = *n.Right;
  EvalNode(r);
  // The test for opAdd relies on the order of TExprOperator: arithmetic operators stand last, and
  // a new comparison must be placed before opAdd.
  if (n.Operator == opLike)
    n.IntValue = LikeCp936(l.TextValue, r.TextValue, FOptions.CaseInsensitive);
  else if (n.Operator >= opAdd)
    EvalArithmetic(n);
  else
    n.IntValue = EvalCompare(n.Operator, l, r);
  Release(&l);
  Release(&r);
}

// The class of the left operand selects the scale, so the order of the branches matters: text,
// date-time, date or time, and only then plain numbers. The result is stored in the value member
// that belongs to that scale.
void TExprParserBase::EvalArithmetic(TExprNode& n) {
  const TExprNode& l = *n.Left;
  const TExprNode& r = *n.Right;
  const TValueClass cl = ValueClassOf(l.DataType), cr = ValueClassOf(r.DataType);
  if (n.DataType == ftString) {  // text + text
    ChargeText(l.TextValue.size() + r.TextValue.size());
    std::string s;
    s.reserve(l.TextValue.size() + r.TextValue.size());
    s.append(l.TextValue).append(r.TextValue);
    n.SetText(std::move(s));
    return;
  }
  if (cl == vcDateTime) {
    // Differences in milliseconds: a date counts from its midnight, a time from the
    // start of the day, a number as milliseconds.
    double rhs = AsDouble(r);
    // A date is scaled from days to milliseconds first. Day 10 at 06:00 is 885,600,000; minus day
    // 9, 777,600,000, that leaves 108,000,000 ms, or 30 hours.
    if (cr == vcDate) rhs = double(r.IntValue) * kMSecsPerDayF;
    n.FloatValue = l.FloatValue - rhs;
    return;
  }
  if (cl == vcDate || cl == vcTime) {  // days or milliseconds, as an integer
    // A fractional right side is subtracted before the cut: day 10 minus 2.5 is 7.5 and becomes 7.
    if (HoldsFloat(r.DataType))
      n.IntValue =
          Wrap(uint64_t(SaturatedInt(std::trunc(double(l.IntValue) - r.FloatValue))), ftInteger);
    else
      n.IntValue = Wrap(uint64_t(l.IntValue) - uint64_t(r.IntValue), ftInteger);
    return;
  }
  // Division takes this path even for two integers, so 7 / 2 is 3.5.
  if (n.Operator == opDiv || HoldsFloat(n.DataType)) {
    const double a = AsDouble(l), b = AsDouble(r);
    switch (n.Operator) {
      case opAdd:
        n.FloatValue = a + b;
        break;
      case opSub:
        n.FloatValue = a - b;
        break;
      case opMul:
        n.FloatValue = a * b;
        break;
      default:
        n.FloatValue = a / b;
        break;  // IEEE: x/0 is an infinity, 0/0 NaN
    }
    return;
  }
  // Unsigned arithmetic wraps by definition where signed overflow would be undefined. As
  // ftInteger, 100000 * 100000 keeps the low 32 bits, 1410065408.
  const uint64_t a = uint64_t(l.IntValue), b = uint64_t(r.IntValue);
  switch (n.Operator) {
    case opAdd:
      n.IntValue = Wrap(a + b, n.DataType);
      break;
    case opSub:
      n.IntValue = Wrap(a - b, n.DataType);
      break;
    default:
      n.IntValue = Wrap(a * b, n.DataType);
      break;
  }
}

void TExprParserBase::EvalFunction(TExprNode& n) {
  // GETDATE() has no arguments, so this return must come before ArgList[0] is touched.
  if (n.Function == fnGetDate) return;
  const TExprNode& a = *n.ArgList[0];
  switch (n.Function) {
    case fnUpper:
    case fnLower:
      ChargeText(a.TextValue.size());
      ChangeCaseCp936(a.TextValue, n.Function == fnUpper, n.TextBuf);
      n.TextValue = n.TextBuf;
      return;
    case fnSubstring:
    case fnTrim:
    case fnTrimLeft:
    case fnTrimRight: {
      // A view into the argument's text, which EvalNode may free afterwards; hence the copy into
      // TextBuf. For the trims the two flags select the left and the right end, and fnTrim sets
      // both.
      std::string_view part =
          n.Function == fnSubstring
              ? SubstringCp936(a.TextValue, n.ArgList[1]->IntValue, n.ArgList[2]->IntValue)
              : TrimCp936(a.TextValue, n.Function != fnTrimRight, n.Function != fnTrimLeft);
      ChargeText(part.size());
      n.TextBuf.assign(part);
      n.TextValue = n.TextBuf;
      return;
    }
    default:
      break;
  }
  // Date and time parts.
  int64_t day = a.IntValue, time = a.IntValue;
  if (a.DataType == ftDateTime) SplitMSecs(a.FloatValue, day, time);
  const bool datePart = n.Function == fnYear || n.Function == fnMonth || n.Function == fnDay;
  n.IntValue = datePart ? DatePart(day, n.Function) : TimePart(time, n.Function);
}

}  // namespace qv
