// Messages of the table cursor's own failures (the engine's shared ones are in
// db_error.h). Internal to the engine's cursor sources.
#pragma once

namespace qv::cursortext {
constexpr const char* kNoRecords = "No records";
constexpr const char* kBookmarkNotFound = "Bookmark not found";
constexpr const char* kCircularLink = "循环数据链接不允许";
constexpr const char* kNoIndexActive = "目前没有索引活动";
constexpr const char* kFieldNotFound = "Field '%s' not found";
constexpr const char* kDataSetOpen = "Cannot perform this operation on an open dataset";
constexpr const char* kDataSetClosed = "Cannot perform this operation on a closed dataset";
constexpr const char* kNotEditing = "Dataset not in edit or insert mode";
constexpr const char* kReadOnly = "Cannot modify a read-only dataset";
}  // namespace qv::cursortext
