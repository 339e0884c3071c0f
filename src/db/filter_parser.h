// Filter expressions: parsing a filter text into typed nodes and evaluating them for the
// record under test of a table cursor.
//
// Grammar, lowest precedence first, each level left-associative:
//   expression  := conjunction { OR conjunction }
//   conjunction := negation { AND negation }
//   negation    := [ NOT ] comparison
//   comparison  := sum [ ( "=" | "<>" | ">=" | "<=" | ">" | "<" | LIKE ) sum
//                      | IN "(" expression { "," expression } ")" ]   (no chaining)
//   sum         := product { ( "+" | "-" ) product }
//   product     := primary { ( "*" | "/" ) primary }
//   primary     := function "(" ... ")" | TRUE | FALSE | field | number | text
//                | "(" expression ")"
// Types are checked while the tree is built; a failure raises "表达式中类型不匹配".
// The whole expression must be Boolean.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "db/filter_node.h"
#include "db/filter_scanner.h"
#include "db/table.h"

namespace qv {

class TExprParserBase : public TSyntaxParserBase {
 public:
  // Deepest tree (counting every node on the longest path) and deepest nesting of
  // parentheses, function arguments and IN lists; beyond them "过滤表达式嵌套过深".
  static constexpr int kMaxDepth = 1000;
  static constexpr int kMaxNesting = 100;
  // Most nodes of one expression, and most text bytes that the text functions and "+"
  // may produce while one record is evaluated; beyond them "过滤表达式过于复杂".
  static constexpr size_t kMaxNodes = 100000;
  static constexpr size_t kMaxTextBytesPerRecord = size_t(64) << 20;

  // Empties the node list, parses the whole text and keeps the root. Raises
  // EDatabaseError with the parser's message on any fault (the list is then empty).
  // GETDATE() takes its value here.
  void Parse(std::string_view text);
  // Evaluates the tree for the record under test. True when nothing was parsed.
  bool Evaluate(TFilterOptions options);
  const TExprNodes& Nodes() const { return FNodes; }

 protected:
  // The grammar: parses from the current token to the end and returns the root.
  virtual TExprNode* ParseWhole() = 0;
  // Puts the record under test's value of a field node into the node.
  virtual void ReadField(TExprNode& node) = 0;

  // Node builders; each checks the types of its operands (converting a text constant
  // compared with or subtracted from a date, time or date-time to that kind).
  TExprNode* NewNumber(const std::string& text);  // raises "期待表达式" when no number
  TExprNode* NewText(const std::string& utf8);
  TExprNode* NewBoolean(bool value);
  TExprNode* NewField(const std::string& name, int fieldType, int fieldIndex, bool isBlob);
  TExprNode* NewNot(TExprNode* operand);
  TExprNode* NewBinary(TExprOperator op, TExprNode* left, TExprNode* right);
  TExprNode* NewIn(TExprNode* left, const std::vector<TExprNode*>& list);
  TExprNode* NewFunction(TExprFunction fn, const std::vector<TExprNode*>& args);

 private:
  TExprNode* NewNode(TExprNodeKind kind);
  void SetDepth(TExprNode* node);
  void CheckComparable(TExprOperator op, TExprNode* left, TExprNode* right);
  int ArithmeticType(TExprOperator op, TExprNode* left, TExprNode* right);
  void ToDateKind(TExprNode* textConst, int fieldType);

  void EvalNode(TExprNode& node);
  void EvalOperator(TExprNode& node);
  void EvalFunction(TExprNode& node);
  void EvalArithmetic(TExprNode& node);
  bool EvalCompare(TExprOperator op, const TExprNode& left, const TExprNode& right) const;
  void ChargeText(size_t bytes);

  TExprNodes FNodes;
  int FCurrentYear = 2000;
  double FNowMSecs = 0;
  TFilterOptions FOptions;
  size_t FTextBudget = 0;
};

// The filter grammar over the fields of one cursor.
// REQUIRES: the cursor outlives the parser and is open while it parses and evaluates.
class TFilterParser : public TExprParserBase {
 public:
  explicit TFilterParser(TTinyTable& table) : FTable(table) {}

 protected:
  TExprNode* ParseWhole() override;
  void ReadField(TExprNode& node) override;

 private:
  TExprNode* ParseExpression();
  TExprNode* ParseConjunction();
  TExprNode* ParseNegation();
  TExprNode* ParseComparison();
  TExprNode* ParseSum();
  TExprNode* ParseProduct();
  TExprNode* ParsePrimary();
  TExprNode* ParseFunction(TExprFunction fn);
  TExprNode* ParseIn(TExprNode* left);
  // Expressions separated by "," up to ")"; the current token is the first one's start.
  std::vector<TExprNode*> ParseList();
  TExprNode* ParseField(const std::string& name);

  TTinyTable& FTable;
  int FNesting = 0;
};

}  // namespace qv
