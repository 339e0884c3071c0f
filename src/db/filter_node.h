// The nodes of a parsed filter expression and the list that owns them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/field_compare.h"

namespace qv {

enum TExprNodeKind { enField, enConst, enFunc, enOperator };

enum TExprOperator {
  opNone,
  opEQ,
  opNE,
  opGT,
  opGE,
  opLT,
  opLE,
  opLike,
  opIn,
  opNot,
  opAnd,
  opOr,
  opAdd,
  opSub,
  opMul,
  opDiv,
};

enum TExprFunction {
  fnNone,
  fnUpper,
  fnLower,
  fnSubstring,
  fnTrim,
  fnTrimLeft,
  fnTrimRight,
  fnYear,
  fnMonth,
  fnDay,
  fnHour,
  fnMinute,
  fnSecond,
  fnGetDate,
};

// One node. Its value is held in the stored scale of its DataType (see TTypedValue):
// IntValue for integer types, Boolean, date and time; FloatValue for float, currency
// and date-time; TextValue for text, which views either TextBuf or, for a field node,
// the record under test (valid only while that record is evaluated).
class TExprNode {
 public:
  TExprNodeKind Kind = enConst;
  TExprOperator Operator = opNone;
  TExprFunction Function = fnNone;
  int DataType = 0;  // field type code of the value
  TExprNode* Left = nullptr;
  TExprNode* Right = nullptr;
  std::vector<TExprNode*> ArgList;  // function arguments; the IN list

  // Field nodes.
  std::string FieldName;
  int FieldIndex = -1;
  bool IsBlob = false;

  // Text constants: characters before the first "*", -1 when none.
  int PartialLength = -1;
  // Constants: the text as written (UTF-8), for reading dates and times.
  std::string SourceText;
  // Longest path from this node to a leaf, counting both ends.
  int Depth = 1;

  int64_t IntValue = 0;
  double FloatValue = 0;
  std::string_view TextValue;
  std::string TextBuf;

  TTypedValue Typed() const { return {DataType, IntValue, FloatValue, TextValue}; }
  void SetText(std::string text) {
    TextBuf = std::move(text);
    TextValue = TextBuf;
  }
  bool AsBoolean() const { return IntValue != 0; }
};

// Owns every node of one parse; the last parse result is its root.
class TExprNodes {
 public:
  // A new node owned by this list.
  TExprNode* NewNode(TExprNodeKind kind);
  void Clear();
  size_t Count() const { return FNodes.size(); }
  TExprNode* Root() const { return FRoot; }
  void SetRoot(TExprNode* root) { FRoot = root; }
  // Every node, in creation order.
  const std::vector<std::unique_ptr<TExprNode>>& Nodes() const { return FNodes; }

 private:
  std::vector<std::unique_ptr<TExprNode>> FNodes;
  TExprNode* FRoot = nullptr;
};

}  // namespace qv
