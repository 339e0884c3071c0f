/*
 * Builds a typed tree from a filter text and computes it anew for each record. Parse loads the
 * first token and lets ParseWhole descend through one method per precedence level; each method
 * leaves the current token just past what it consumed. The base class's builders make the nodes,
 * which FNodes owns and which refer to each other by plain pointers. Evaluate walks that tree and
 * calls back into ReadField for field values.
 */
#include "db/filter_parser.h"

#include "base/date_time.h"
#include "db/db_error.h"
#include "db/filter_date_text.h"
#include "db/filter_messages.h"
#include "base/text_codec.h"

namespace qv {

namespace {

struct TFunctionName {
  const char* Name;
  TExprFunction Function;
};
constexpr TFunctionName kFunctions[] = {
    {"UPPER", fnUpper},     {"LOWER", fnLower},       {"SUBSTRING", fnSubstring},
    {"TRIM", fnTrim},       {"TRIMLEFT", fnTrimLeft}, {"TRIMRIGHT", fnTrimRight},
    {"YEAR", fnYear},       {"MONTH", fnMonth},       {"DAY", fnDay},
    {"HOUR", fnHour},       {"MINUTE", fnMinute},     {"SECOND", fnSecond},
    {"GETDATE", fnGetDate},
};

TExprFunction FunctionByName(const std::string& name) {
  for (const auto& f : kFunctions)
    if (SameText(name, f.Name)) return f.Function;
  return fnNone;
}

[[noreturn]] void Expected(const char* templ, const std::string& found) {
  throw EDatabaseError(FormatMsg(templ, found));
}

}  // namespace

// ---- entry points -------------------------------------------------------------------

void TExprParserBase::Parse(std::string_view text) {
  FNodes.Clear();
  // The clock is read once, before any node exists, so the whole expression is built against one
  // moment.
  FCurrentYear = CurrentLocalYear();
  FNowMSecs = DateTimeToMSecs(NowDateTime());
  try {
    StartScan(text);
    TExprNode* root = ParseWhole();
    if (root->DataType != ftBoolean) throw EDatabaseError(filtermsg::kTypeMismatch);
    FNodes.SetRoot(root);
  } catch (...) {
    // Drops the half-built nodes. The root is null from here on, and Evaluate returns true without
    // one, so a caller must not take a failed Parse for a working filter.
    FNodes.Clear();
    throw;
  }
}

bool TExprParserBase::Evaluate(TFilterOptions options) {
  TExprNode* root = FNodes.Root();
  if (!root) return true;
  FOptions = options;
  FTextBudget = kMaxTextBytesPerRecord;
  EvalNode(*root);
  return root->AsBoolean();
}

// ---- grammar ---------------------------------------------------------------------------

TExprNode* TFilterParser::ParseWhole() {
  // An earlier parse that threw has skipped its decrements, so the counter starts over here.
  FNesting = 0;
  TExprNode* root = ParseExpression();
  // Catches whatever the grammar could not use, such as the second "=" in "a = b = c".
  if (Token() != tkEnd) throw EDatabaseError(filtermsg::kBadTermination);
  return root;
}

TExprNode* TFilterParser::ParseExpression() {
  // ParseList counts as well, so a function call adds two levels: in "UPPER(a)" the field is read
  // at nesting 3, after the outer expression, the list and the argument.
  if (++FNesting > kMaxNesting) throw EDatabaseError(filtermsg::kTooDeep);
  TExprNode* left = ParseConjunction();
  // Looping instead of recursing makes "a OR b OR c" into (a OR b) OR c; a long chain deepens the
  // tree but not the parser's stack.
  while (TokenIsWord("OR")) {
    NextToken();
    left = NewBinary(opOr, left, ParseConjunction());
  }
  --FNesting;
  return left;
}

TExprNode* TFilterParser::ParseConjunction() {
  TExprNode* left = ParseNegation();
  while (TokenIsWord("AND")) {
    NextToken();
    left = NewBinary(opAnd, left, ParseNegation());
  }
  return left;
}

// NOT covers one whole comparison: "NOT a = 1 AND b = 2" reads as (NOT a = 1) AND (b = 2). A
// second NOT directly after the first is refused in ParsePrimary.
TExprNode* TFilterParser::ParseNegation() {
  if (!TokenIsWord("NOT")) return ParseComparison();
  NextToken();
  return NewNot(ParseComparison());
}

TExprNode* TFilterParser::ParseComparison() {
  TExprNode* left = ParseSum();
  TExprOperator op;
  switch (Token()) {
    case tkEQ:
      op = opEQ;
      break;
    case tkNE:
      op = opNE;
      break;
    case tkGE:
      op = opGE;
      break;
    case tkLE:
      op = opLE;
      break;
    case tkGT:
      op = opGT;
      break;
    case tkLT:
      op = opLT;
      break;
    case tkLike:
      op = opLike;
      break;
    case tkIn:
      return ParseIn(left);
    default:
      return left;
  }
  NextToken();
  return NewBinary(op, left, ParseSum());
}

TExprNode* TFilterParser::ParseSum() {
  TExprNode* left = ParseProduct();
  // Each result becomes the next left operand, so "10 - 4 - 3" is (10 - 4) - 3 = 3.
  while (Token() == tkAdd || Token() == tkSub) {
    TExprOperator op = Token() == tkAdd ? opAdd : opSub;
    NextToken();
    left = NewBinary(op, left, ParseProduct());
  }
  return left;
}

TExprNode* TFilterParser::ParseProduct() {
  TExprNode* left = ParsePrimary();
  while (Token() == tkMul || Token() == tkDiv) {
    TExprOperator op = Token() == tkMul ? opMul : opDiv;
    NextToken();
    left = NewBinary(op, left, ParsePrimary());
  }
  return left;
}

TExprNode* TFilterParser::ParsePrimary() {
  TExprNode* node = nullptr;
  switch (Token()) {
    case tkName: {
      const TExprFunction fn = FunctionByName(TokenText());
      // Without "(" behind it the word is treated as a field name, so a field may be called Year
      // or Day. ParseFunction has already moved past ")", hence the direct return around the
      // NextToken below.
      if (fn != fnNone && NextNonBlank() == '(') return ParseFunction(fn);
      if (TokenIsWord("TRUE") || TokenIsWord("FALSE")) {
        node = NewBoolean(TokenIsWord("TRUE"));
        break;
      }
      // These words cannot name a field unless they are bracketed, since "[NOT]" arrives as
      // tkFieldName.
      if (TokenIsWord("AND") || TokenIsWord("OR") || TokenIsWord("NOT"))
        Expected(filtermsg::kExpressionExpected, TokenForMessage());
      node = ParseField(TokenText());
      break;
    }
    case tkFieldName:
      node = ParseField(TokenText());
      break;
    case tkNumber:
      node = NewNumber(TokenText());
      break;
    case tkText:
      node = NewText(TokenText());
      break;
    case tkLParen:
      NextToken();
      node = ParseExpression();
      // The closing parenthesis stays the current token; the shared NextToken below steps over it.
      if (Token() != tkRParen) Expected(filtermsg::kRParenExpected, TokenForMessage());
      break;
    default:
      Expected(filtermsg::kExpressionExpected, TokenForMessage());
  }
  NextToken();
  return node;
}

TExprNode* TFilterParser::ParseField(const std::string& name) {
  TField& f = FTable.FieldByName(name);  // "Field '%s' not found"
  // The field number becomes the node's FieldIndex, with which ReadField looks up the definition
  // and the blob.
  return NewField(f.FieldName(), f.DataType(), f.FieldNo(), f.IsBlob());
}

std::vector<TExprNode*> TFilterParser::ParseList() {
  std::vector<TExprNode*> list;
  if (++FNesting > kMaxNesting) throw EDatabaseError(filtermsg::kTooDeep);
  for (;;) {
    list.push_back(ParseExpression());
    if (Token() == tkRParen) break;
    if (Token() != tkComma) Expected(filtermsg::kRParenOrCommaExpected, TokenForMessage());
    // Another expression must follow the comma, so "(1,)" fails in ParsePrimary.
    NextToken();
  }
  --FNesting;
  NextToken();  // past ")"
  return list;
}

TExprNode* TFilterParser::ParseFunction(TExprFunction fn) {
  NextToken();  // the name
  if (Token() != tkLParen) Expected(filtermsg::kLParenExpected, TokenForMessage());
  NextToken();
  if (fn == fnGetDate) {
    if (Token() != tkRParen) Expected(filtermsg::kRParenExpected, TokenForMessage());
    NextToken();
    return NewFunction(fn, {});
  }
  return NewFunction(fn, ParseList());
}

TExprNode* TFilterParser::ParseIn(TExprNode* left) {
  NextToken();  // IN
  if (Token() != tkLParen) Expected(filtermsg::kLParenExpected, TokenForMessage());
  NextToken();
  // Tested here for its own message; ParseList would only report a missing expression.
  if (Token() == tkRParen) throw EDatabaseError(filtermsg::kEmptyInList);
  return NewIn(left, ParseList());
}

// ---- field access ---------------------------------------------------------------------

void TFilterParser::ReadField(TExprNode& node) {
  // Remains the result when there is no current buffer or the field lies outside it. The node then
  // reads as zero or empty text rather than keeping the previous record's value.
  TTypedValue v{node.DataType, 0, 0, {}};
  TRecordBuffer* buf = FTable.CurrentBuffer();
  const auto& defs = FTable.FieldDefs();
  if (buf && node.FieldIndex >= 0 && size_t(node.FieldIndex) < defs.size()) {
    const TTinyFieldDef& d = defs[size_t(node.FieldIndex)];
    if (d.IsBlob()) {
      if (size_t(node.FieldIndex) < buf->Blobs.size()) {
        const TBytes& b = buf->Blobs[size_t(node.FieldIndex)].Bytes();
        v = DecodeFieldValue(d.FieldType, b.data(), b.size());
      }
    } else if (d.Offset >= 0 && d.Width >= 0 &&
               size_t(d.Offset) + size_t(d.Width) <= buf->Data.size()) {
      // Offset and width were added as size_t above, so the sum cannot overflow an int before it
      // is compared with the buffer size.
      v = DecodeFieldValue(d.FieldType, buf->Data.data() + d.Offset, size_t(d.Width));
    }
  }
  node.IntValue = v.Int;
  node.FloatValue = v.Float;
  node.TextValue = v.Text;
}

}  // namespace qv
