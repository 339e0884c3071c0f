/*
 * Creates nodes owned through unique_ptr, so node pointers survive list growth until Clear.
 */
#include "db/filter_node.h"

namespace qv {

TExprNode* TExprNodes::NewNode(TExprNodeKind kind) {
  FNodes.push_back(std::make_unique<TExprNode>());
  FNodes.back()->Kind = kind;
  return FNodes.back().get();
}

void TExprNodes::Clear() {
  FNodes.clear();
  FRoot = nullptr;
}

}  // namespace qv
