// Building filter expression nodes, with the type checks.
#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "db/db_error.h"
#include "db/filter_date_text.h"
#include "db/filter_messages.h"
#include "db/filter_parser.h"
#include "db/filter_text.h"

namespace qv {

namespace {

// Being noreturn lets callers end a branch or a non-void function with this call and no return
// statement.
[[noreturn]] void Mismatch() {
  throw EDatabaseError(filtermsg::kTypeMismatch);
}

bool IsDateKind(TValueClass c) {
  return c == vcDate || c == vcTime || c == vcDateTime;
}
TValueClass ClassOf(const TExprNode* n) {
  return ValueClassOf(n->DataType);
}
// Only literals qualify: a text field or a text expression is never turned into a date by the
// checks below.
bool IsTextConstant(const TExprNode* n) {
  return n->Kind == enConst && ClassOf(n) == vcText;
}

// Rank in the widening order of arithmetic.
int NumericRank(int type) {
  switch (type) {
    case ftSmallint:
      return 0;
    case ftWord:
      return 1;
    case ftInteger:
    case ftAutoInc:
      return 2;
    case ftLargeint:
      return 3;
    case ftFloat:
      return 4;
    default:
      // ArithmeticType asks only about types of class vcNumber, so currency is the only one that
      // arrives here.
      return 5;  // ftCurrency
  }
}

// Reads a number token independently of the process locale ("." is the separator).
bool ReadDouble(const std::string& text, double& out) {
  // Created once, on first use, and kept for the life of the process.
  static locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
  if (text.empty() || !cLocale) return false;
  char* end = nullptr;
  out = strtod_l(text.c_str(), &end, cLocale);
  // The whole token must be consumed; "12x" stops at the x and fails.
  return end == text.c_str() + text.size();
}

}  // namespace

// Every builder below takes its nodes from here, so this one limit bounds the size of the whole
// expression.
TExprNode* TExprParserBase::NewNode(TExprNodeKind kind) {
  if (FNodes.Count() >= kMaxNodes) throw EDatabaseError(filtermsg::kTooComplex);
  return FNodes.NewNode(kind);
}

// Children must have their depth before the parent is measured: operands of depth 2 and 4 give 5.
// The limit is tested at each new parent, so a tree that is too deep is refused while it is being
// built.
void TExprParserBase::SetDepth(TExprNode* n) {
  int d = 0;
  if (n->Left) d = std::max(d, n->Left->Depth);
  if (n->Right) d = std::max(d, n->Right->Depth);
  for (const TExprNode* a : n->ArgList) d = std::max(d, a->Depth);
  n->Depth = d + 1;
  if (n->Depth > kMaxDepth) throw EDatabaseError(filtermsg::kTooDeep);
}

TExprNode* TExprParserBase::NewNumber(const std::string& text) {
  TExprNode* n = NewNode(enConst);
  n->SourceText = text;
  int32_t i = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), i);
  // Both tests are needed: "12.5" parses as 12 but stops at the point, and "2147483648" is out of
  // int32 range. Each goes on to the float branch, so a large whole number becomes ftFloat, not
  // ftLargeint.
  if (r.ec == std::errc() && r.ptr == text.data() + text.size()) {
    n->DataType = ftInteger;
    n->IntValue = i;
    return n;
  }
  double d = 0;
  if (!ReadDouble(text, d))
    throw EDatabaseError(FormatMsg(filtermsg::kExpressionExpected, "'" + text + "'"));
  n->DataType = ftFloat;
  n->FloatValue = d;
  return n;
}

TExprNode* TExprParserBase::NewText(const std::string& utf8) {
  TExprNode* n = NewNode(enConst);
  n->DataType = ftString;
  // The original UTF-8 is kept because ToDateKind reads it if this constant later meets a date or
  // time.
  n->SourceText = utf8;
  n->SetText(FilterTextToCp936(utf8));
  // Taken from the converted text, not from the UTF-8 source, whose byte positions can differ.
  n->PartialLength = StarPosition(n->TextValue);
  return n;
}

TExprNode* TExprParserBase::NewBoolean(bool value) {
  TExprNode* n = NewNode(enConst);
  n->DataType = ftBoolean;
  n->IntValue = value ? 1 : 0;
  return n;
}

TExprNode* TExprParserBase::NewField(const std::string& name, int fieldType, int fieldIndex,
                                     bool isBlob) {
  // Blob types pass this test, since their value class is text.
  if (ValueClassOf(fieldType) == vcOther) Mismatch();
  TExprNode* n = NewNode(enField);
  n->DataType = fieldType;
  n->FieldName = name;
  n->FieldIndex = fieldIndex;
  n->IsBlob = isBlob;
  return n;
}

TExprNode* TExprParserBase::NewNot(TExprNode* operand) {
  if (ClassOf(operand) != vcBoolean) Mismatch();
  TExprNode* n = NewNode(enOperator);
  n->Operator = opNot;
  n->DataType = ftBoolean;
  n->Left = operand;
  SetDepth(n);
  return n;
}

// Rewrites a text constant in place as a date, time or date-time of the given type. Text that
// cannot be read as that kind is a type mismatch.
void TExprParserBase::ToDateKind(TExprNode* c, int fieldType) {
  auto v = ReadFilterDateKind(fieldType, c->SourceText, FCurrentYear);
  if (!v) Mismatch();
  c->DataType = fieldType;
  // The node is no longer text, so its star position and its text are dropped together.
  c->PartialLength = -1;
  c->SetText({});
  // A date-time is compared through its float slot, a date or time through its integer slot, so
  // the value must go where the new type is read.
  if (fieldType == ftDateTime)
    c->FloatValue = *v;
  else
    c->IntValue = int64_t(*v);
}

void TExprParserBase::CheckComparable(TExprOperator op, TExprNode* l, TExprNode* r) {
  if (IsDateKind(ClassOf(l)) && IsTextConstant(r)) ToDateKind(r, l->DataType);
  if (IsTextConstant(l) && IsDateKind(ClassOf(r))) ToDateKind(l, r->DataType);
  // The classes are read only after the conversions, which may have changed the type of one side.
  const TValueClass cl = ClassOf(l), cr = ClassOf(r);
  if (cl == vcNumber && cr == vcNumber) return;
  if (cl == vcText && cr == vcText) return;
  // Booleans support equality and IN only; an ordering such as less-than falls through to the
  // mismatch.
  if (cl == vcBoolean && cr == vcBoolean && (op == opEQ || op == opNE || op == opIn)) return;
  // A date and a date-time may be mixed, but a time compares only with another time.
  const bool dayL = cl == vcDate || cl == vcDateTime, dayR = cr == vcDate || cr == vcDateTime;
  if (dayL && dayR) return;
  if (cl == vcTime && cr == vcTime) return;
  Mismatch();
}

// Returns the result type of an arithmetic operator, or raises a mismatch. It may convert a text
// constant operand in place on the way, so it has to run before the values are used.
int TExprParserBase::ArithmeticType(TExprOperator op, TExprNode* l, TExprNode* r) {
  TValueClass cl = ClassOf(l), cr = ClassOf(r);
  if (cl == vcNumber && cr == vcNumber) {
    // Division gives a float even for two integers, so 7 / 2 is typed ftFloat.
    if (op == opDiv) return ftFloat;
    const int t = NumericRank(l->DataType) >= NumericRank(r->DataType) ? l->DataType : r->DataType;
    // Small types widen to ftInteger: smallint with word picks word by rank and ends as ftInteger,
    // while integer with largeint stays ftLargeint.
    return (t == ftSmallint || t == ftWord || t == ftAutoInc) ? ftInteger : t;
  }
  if (cl == vcText && cr == vcText) {
    if (op == opAdd) return ftString;
    Mismatch();
  }
  // From here on only subtraction is left, so adding a number to a date is a mismatch.
  if (op != opSub) Mismatch();
  if (IsTextConstant(l) && IsDateKind(cr)) {
    // A constant on the left becomes a date-time whatever the right side is, so the result is
    // ftFloat; one on the right takes the type of the left, so a date minus a constant gives
    // ftInteger.
    ToDateKind(l, ftDateTime);
    cl = vcDateTime;
  } else if (IsDateKind(cl) && IsTextConstant(r)) {
    ToDateKind(r, l->DataType);
    cr = cl;
  }
  switch (cl) {
    case vcDate:
      if (cr == vcDate || cr == vcNumber) return ftInteger;
      break;
    case vcTime:
      if (cr == vcTime || cr == vcNumber) return ftInteger;
      break;
    case vcDateTime:
      // The left side decides: date-time minus time is accepted, time minus date-time is not. A
      // number on the left of a date has no case and ends in the mismatch.
      if (IsDateKind(cr) || cr == vcNumber) return ftFloat;
      break;
    default:
      break;
  }
  Mismatch();
}

TExprNode* TExprParserBase::NewBinary(TExprOperator op, TExprNode* l, TExprNode* r) {
  // Logic, LIKE and comparisons keep this type; only arithmetic replaces it.
  int type = ftBoolean;
  switch (op) {
    case opAnd:
    case opOr:
      if (ClassOf(l) != vcBoolean || ClassOf(r) != vcBoolean) Mismatch();
      break;
    case opLike:
      if (ClassOf(l) != vcText || ClassOf(r) != vcText) Mismatch();
      break;
    case opAdd:
    case opSub:
    case opMul:
    case opDiv:
      type = ArithmeticType(op, l, r);
      break;
    default:
      CheckComparable(op, l, r);
      break;
  }
  TExprNode* n = NewNode(enOperator);
  n->Operator = op;
  n->DataType = type;
  n->Left = l;
  n->Right = r;
  SetDepth(n);
  return n;
}

TExprNode* TExprParserBase::NewIn(TExprNode* left, const std::vector<TExprNode*>& list) {
  // Each element is checked against the left side by itself, so text constants in the list become
  // dates when the left side is a date. An empty list passes.
  for (TExprNode* e : list) CheckComparable(opIn, left, e);
  TExprNode* n = NewNode(enOperator);
  n->Operator = opIn;
  n->DataType = ftBoolean;
  n->Left = left;
  n->ArgList = list;
  SetDepth(n);
  return n;
}

TExprNode* TExprParserBase::NewFunction(TExprFunction fn, const std::vector<TExprNode*>& args) {
  auto argIs = [&](size_t i, auto pred) { return i < args.size() && pred(ClassOf(args[i])); };
  auto text = [](TValueClass c) { return c == vcText; };
  auto day = [](TValueClass c) { return c == vcDate || c == vcDateTime; };
  auto clock = [](TValueClass c) { return c == vcTime || c == vcDateTime; };
  // Indexes args without a bound check, so it may be called only after the argument count has been
  // tested.
  auto intConst = [&](size_t i) {
    return args[i]->Kind == enConst && args[i]->DataType == ftInteger;
  };
  int type = ftInteger;
  switch (fn) {
    case fnUpper:
    case fnLower:
    case fnTrim:
    case fnTrimLeft:
    case fnTrimRight:
      if (args.size() != 1 || !argIs(0, text)) Mismatch();
      type = ftString;
      break;
    case fnSubstring:
      // The size test stands first and short-circuits the rest. Start and length must be integer
      // literals; a field or a computed number is refused.
      if (args.size() != 3 || !argIs(0, text) || !intConst(1) || !intConst(2)) Mismatch();
      type = ftString;
      break;
    case fnYear:
    case fnMonth:
    case fnDay:
      // No conversion happens here, so a quoted date is text and does not match; the argument
      // needs a date or date-time type.
      if (args.size() != 1 || !argIs(0, day)) Mismatch();
      break;
    case fnHour:
    case fnMinute:
    case fnSecond:
      if (args.size() != 1 || !argIs(0, clock)) Mismatch();
      break;
    case fnGetDate:
      if (!args.empty()) Mismatch();
      type = ftDateTime;
      break;
    default:
      Mismatch();
  }
  TExprNode* n = NewNode(enFunc);
  n->Function = fn;
  n->DataType = type;
  n->ArgList = args;
  if (fn == fnGetDate) n->FloatValue = FNowMSecs;  // fixed when the text is parsed
  SetDepth(n);
  return n;
}

}  // namespace qv
