// The engine's one error type. Every failure of the database engine is raised as an
// EDatabaseError carrying the user-facing message text, with placeholders filled.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace qv {

class EDatabaseError : public std::runtime_error {
 public:
  explicit EDatabaseError(const std::string& message) : std::runtime_error(message) {}
};

// Raised by the zlib module when zlib itself reports an error.
class ECompressionError : public EDatabaseError {
 public:
  using EDatabaseError::EDatabaseError;
};

// A caller abandoned an operation on purpose (the password prompt was cancelled).
// It carries no message and is never shown to the user.
class EAbort : public EDatabaseError {
 public:
  EAbort() : EDatabaseError("") {}
};

// Replaces the first "%s" (or "%d") in a message template with the argument.
std::string FormatMsg(std::string_view templ, std::string_view arg);
std::string FormatMsg(std::string_view templ, long long arg);

// Message texts shared by several layers of the engine.
namespace msg {
inline constexpr const char* kGeneralError = "General error";
inline constexpr const char* kStreamReadError = "读取流错误";
inline constexpr const char* kStreamWriteError = "写入流错误";
inline constexpr const char* kCannotOpenFile = "不能打开文件 %s";
inline constexpr const char* kInvalidTinyDB = "Database file '%s' is a invalid TinyDB";
inline constexpr const char* kVersionNotCompatible = "Version 1.00 is not compatible";
inline constexpr const char* kVersionTooHigh = "Version of database file is too High";
inline constexpr const char* kInvalidDatabaseName = "Invalid database name '%s'";
inline constexpr const char* kLockTimeout = "Wait for unlock time out";
inline constexpr const char* kCompressModuleNotFound =
    "Compression algorithm module '%s' not found";
inline constexpr const char* kEncryptModuleNotFound = "Encryption algorithm module '%s' not found";
inline constexpr const char* kTableNotFound = "Table '%s' not found";
inline constexpr const char* kInvalidUnique = "Invalid unique field value '%s'";
inline constexpr const char* kDatabaseClosed = "不能执行该操作在一个关闭的数据库上";
inline constexpr const char* kDatabaseOpen = "不能执行该操作在一个开启的数据库上";
inline constexpr const char* kAccessDenied = "访问被拒绝";
// Damaged structures that the format itself leaves unnamed.
inline constexpr const char* kCorrupt = "Database file is damaged: %s";
}  // namespace msg

}  // namespace qv
