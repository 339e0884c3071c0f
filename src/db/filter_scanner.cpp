/*
 * Cuts a filter text into tokens, one at a time, for the parser built on top of it. StartScan
 * keeps its own copy of the text and loads the first token; each NextToken replaces FToken and
 * FTokenText and leaves FPos just past the token. The token before matters too, because it decides
 * whether "-" subtracts or is the sign of a number. Bytes from 128 up count as name characters, so
 * UTF-8 names pass through undecoded.
 */
#include "db/filter_scanner.h"

#include "db/db_error.h"
#include "db/filter_messages.h"
#include "db/filter_text.h"
#include "base/text_codec.h"

namespace qv {

namespace {

bool IsBlank(char c) {
  return uint8_t(c) <= 32;
}
bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsHigh(char c) {
  return uint8_t(c) >= 128;
}
bool IsNameStart(char c) {
  return IsLetter(c) || c == '_' || IsHigh(c);
}
bool IsNameChar(char c) {
  return IsNameStart(c) || IsDigit(c) || c == '.' || c == '[' || c == ']';
}

[[noreturn]] void InvalidChar(char c) {
  throw EDatabaseError(FormatMsg(filtermsg::kInvalidChar, std::string_view(&c, 1)));
}

}  // namespace

void TSyntaxParserBase::StartScan(std::string_view text) {
  FText.assign(text);
  FPos = 0;
  // MinusIsOperator looks at this token during the first NextToken; tkEnd makes a leading "-5" a
  // number.
  FToken = tkEnd;
  FTokenText.clear();
  NextToken();
}

std::string TSyntaxParserBase::TokenForMessage() const {
  if (FToken == tkEnd) return filtermsg::kNothing;
  return "'" + FTokenText + "'";
}

// Looks ahead without moving FPos; 0 means that only blanks are left.
char TSyntaxParserBase::NextNonBlank() const {
  size_t i = FPos;
  while (i < FText.size() && IsBlank(FText[i])) ++i;
  return i < FText.size() ? FText[i] : 0;
}

bool TSyntaxParserBase::TokenIsWord(std::string_view word) const {
  return FToken == tkName && SameText(FTokenText, word);
}

bool TSyntaxParserBase::MinusIsOperator() const {
  switch (FToken) {
    case tkName:
      // After an operand "-" subtracts, so "a -1" gives three tokens. AND, OR and NOT also arrive
      // as tkName but end no operand, so the minus in "NOT -1" is a sign.
      return !TokenIsWord("AND") && !TokenIsWord("OR") && !TokenIsWord("NOT");
    case tkFieldName:
    case tkNumber:
    case tkText:
    case tkRParen:
      return true;
    default:
      return false;
  }
}

void TSyntaxParserBase::SkipBlanksAndComment() {
  while (FPos < FText.size() && IsBlank(FText[FPos])) ++FPos;
  if (FText.compare(FPos, 2, "/*") != 0) return;
  // The first "*" after the opening has to be the one that closes the comment, so a comment with a
  // star inside it is refused like an unclosed one.
  const size_t star = FText.find('*', FPos + 2);
  if (star == std::string::npos || star + 1 >= FText.size() || FText[star + 1] != '/')
    InvalidChar('/');
  FPos = star + 2;
  while (FPos < FText.size() && IsBlank(FText[FPos])) ++FPos;
}

void TSyntaxParserBase::NextToken() {
  // Must be asked before FTokenText is cleared, since it compares the previous token's text with
  // AND, OR and NOT.
  const bool minusOperator = MinusIsOperator();
  SkipBlanksAndComment();
  FTokenText.clear();
  if (FPos >= FText.size()) {
    FToken = tkEnd;
    return;
  }
  const char c = FText[FPos];
  if (IsNameStart(c)) return ScanName();
  // A sign with no digits behind it, as in "-a", also goes to ScanNumber; the lone "-" is then
  // left for NewNumber to refuse.
  if (IsDigit(c) || c == '.' || (c == '-' && !minusOperator)) return ScanNumber();
  if (c == '\'') return ScanText();
  if (c == '[') return ScanBracketed();
  const char next = FPos + 1 < FText.size() ? FText[FPos + 1] : 0;
  size_t len = 1;
  switch (c) {
    case '(':
      FToken = tkLParen;
      break;
    case ')':
      FToken = tkRParen;
      break;
    case ',':
      FToken = tkComma;
      break;
    case '=':
      FToken = tkEQ;
      break;
    case '<':
      if (next == '>')
        FToken = tkNE, len = 2;
      else if (next == '=')
        FToken = tkLE, len = 2;
      else
        FToken = tkLT;
      break;
    case '>':
      if (next == '=')
        FToken = tkGE, len = 2;
      else
        FToken = tkGT;
      break;
    case '+':
      FToken = tkAdd;
      break;
    case '-':
      FToken = tkSub;
      break;
    case '*':
      FToken = tkMul;
      break;
    case '/':
      FToken = tkDiv;
      break;
    default:
      InvalidChar(c);
  }
  FTokenText = FText.substr(FPos, len);
  FPos += len;
}

void TSyntaxParserBase::ScanName() {
  const size_t start = FPos;
  while (FPos < FText.size() && IsNameChar(FText[FPos])) ++FPos;
  FTokenText = FText.substr(start, FPos - start);
  FToken = tkName;
  // Compared after the whole name is read, so "INDEX" is not taken for IN. AND, OR and NOT stay
  // tkName and are recognized through TokenIsWord.
  if (SameText(FTokenText, "LIKE")) FToken = tkLike;
  if (SameText(FTokenText, "IN")) FToken = tkIn;
}

// Gathers characters without checking the form: "1.2.3" is one token, judged later by NewNumber. A
// sign is taken only right after E, so "1E-5" is one token but "1-5" is three.
void TSyntaxParserBase::ScanNumber() {
  const size_t start = FPos++;
  while (FPos < FText.size()) {
    const char c = FText[FPos];
    const char prev = FText[FPos - 1];
    if (IsDigit(c) || c == '.' || c == 'E' || c == 'e' ||
        ((c == '+' || c == '-') && (prev == 'E' || prev == 'e')))
      ++FPos;
    else
      break;
  }
  FTokenText = FText.substr(start, FPos - start);
  FToken = tkNumber;
}

void TSyntaxParserBase::ScanText() {
  std::string value;
  ++FPos;
  for (;;) {
    const size_t quote = FText.find('\'', FPos);
    if (quote == std::string::npos) throw EDatabaseError(filtermsg::kUnterminatedText);
    value.append(FText, FPos, quote - FPos);
    FPos = quote + 1;
    // A doubled quote stands for one quote in the value: 'it''s' gives it's.
    if (FPos < FText.size() && FText[FPos] == '\'') {
      value += '\'';
      ++FPos;
      continue;
    }
    break;
  }
  // The cut comes after the closing quote was found, so an overlong text is shortened but scanning
  // goes on behind it.
  FTokenText = std::string(Utf8Prefix(value, kMaxTextChars));
  FToken = tkText;
}

void TSyntaxParserBase::ScanBracketed() {
  // The name runs to the next "]" and is taken as it stands, blanks included, so it cannot contain
  // "]" itself.
  const size_t close = FText.find(']', FPos + 1);
  if (close == std::string::npos) throw EDatabaseError(filtermsg::kUnterminatedName);
  FTokenText = FText.substr(FPos + 1, close - FPos - 1);
  FPos = close + 1;
  FToken = tkFieldName;
}

}  // namespace qv
