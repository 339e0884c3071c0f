// Messages of the filter expression parser, raised as EDatabaseError. "%s" stands for
// the current token in single quotes, or kNothing at the end of the text.
#pragma once

namespace qv::filtermsg {

inline constexpr const char* kInvalidChar = "无效的过滤表达式字符: '%s'";
inline constexpr const char* kUnterminatedText = "未终止的字串常量";
inline constexpr const char* kUnterminatedName = "未终止的字段名称";
inline constexpr const char* kLParenExpected = "'(' 期待，但是 %s 却被找到";
inline constexpr const char* kRParenExpected = "')' 期待，但是 %s 却被找到";
inline constexpr const char* kRParenOrCommaExpected = "')' 或 ',' 期待，但是 %s 却被找到";
inline constexpr const char* kExpressionExpected = "期待表达式，但是 %s 却找到";
inline constexpr const char* kEmptyInList = "IN 预测列表不能为空白";
inline constexpr const char* kBadTermination = "过滤表达式不正确地被终止";
inline constexpr const char* kTypeMismatch = "表达式中类型不匹配";
inline constexpr const char* kNothing = "什么都没有";

// Limits that keep an untrusted filter text from exhausting the stack or memory.
inline constexpr const char* kTooDeep = "过滤表达式嵌套过深";
inline constexpr const char* kTooComplex = "过滤表达式过于复杂";

}  // namespace qv::filtermsg
