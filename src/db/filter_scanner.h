// The token scanner of filter expressions (UTF-8 text).
//
// Tokens: names (a letter, "_" or a non-ASCII byte, then letters, digits, "_", ".",
// "[", "]" and non-ASCII bytes), bracketed field names "[...]", numbers (digits, ".",
// "E"/"e", a sign after the E or at the start), text constants in single quotes ('' is
// one quote; characters past the 256th are dropped), "(" ")" ",", the comparisons
// = <> >= <= > <, the arithmetic + - * /, and the keywords LIKE and IN in any letter
// case. A "-" after an operand (a name other than AND, OR, NOT; a field; a number; a
// text; ")") is the minus operator, anywhere else it starts a number. Codes up to 32
// separate tokens; one comment "/* ... */" without a "*" inside may stand before a token.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qv {

enum TTokenKind {
  tkEnd,
  tkName,
  tkFieldName,  // bracketed
  tkNumber,
  tkText,
  tkLParen,
  tkRParen,
  tkComma,
  tkEQ,
  tkNE,
  tkGE,
  tkLE,
  tkGT,
  tkLT,
  tkAdd,
  tkSub,
  tkMul,
  tkDiv,
  tkLike,
  tkIn,
};

class TSyntaxParserBase {
 public:
  virtual ~TSyntaxParserBase() = default;

  // Longest text constant, in characters.
  static constexpr size_t kMaxTextChars = 256;

 protected:
  // Starts scanning text and reads the first token.
  void StartScan(std::string_view text);
  // Reads the next token. Raises EDatabaseError for a character that starts no token,
  // an unterminated comment, text constant or bracketed name.
  void NextToken();

  TTokenKind Token() const { return FToken; }
  // The token's text: the spelling of names, numbers and operators; the value of text
  // constants (UTF-8, quotes resolved, cut); the name inside brackets.
  const std::string& TokenText() const { return FTokenText; }
  // The current token for messages: its text in single quotes, or "什么都没有" at the end.
  std::string TokenForMessage() const;
  // The first character after the current token and any blanks (0 at the end).
  char NextNonBlank() const;
  // True when the current token is a name equal to word (ASCII letters folded).
  bool TokenIsWord(std::string_view word) const;

 private:
  void SkipBlanksAndComment();
  void ScanName();
  void ScanNumber();
  void ScanText();
  void ScanBracketed();
  bool MinusIsOperator() const;

  std::string FText;
  size_t FPos = 0;
  TTokenKind FToken = tkEnd;
  std::string FTokenText;
};

}  // namespace qv
