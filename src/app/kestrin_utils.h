// Small stateless text and file helpers shared by the start page, the slideshow, the
// browser and the export. None of them reports an error: file helpers ignore failures.
// All texts are UTF-8. Numbers use "." as the decimal separator and "," between
// thousands, whatever the locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

// The desktop class the caption's font smoothing depends on (it acts only above 4).
// Linux has no Windows version: always 7, a modern desktop.
int GetOSClass();

// Appends '/' unless text is empty or already ends with '/'.
std::string AddBackslash(std::string_view folder);

// Sets the modification time of path to t (a local date-time value), after the
// conversion to the DOS form: years 1980 to 2107 only, seconds rounded down to even.
// Outside that range, or for a missing file, nothing changes and the result is false.
bool SetFileDateTime(const std::string& path, double t);

// EXIF texts arrive padded with NULs: removes the NULs at the end and turns every NUL
// left inside into a blank. A text of NULs only becomes empty.
std::string TrimExifText(std::string_view s);

// 1-based position of the last c in s; 0 when c does not occur.
int LastCharPos(std::string_view s, char c);

// Stored names come from Windows. The file-name part is the text after the last '\',
// '/' or ':'; the folder part is everything up to and including it ("" without one).
std::string FileNamePart(std::string_view storedName);
std::string FolderPart(std::string_view storedName);

// The file-name part without its extension: cut before the last dot unless that dot
// is the first character ("a.b.c" -> "a.b", ".profile" stays whole).
std::string ExtractBaseName(std::string_view path);

// x rounded (halves away from zero) to Digits decimals and at most Precision
// significant digits, then written in its shortest general form: 12.346 -> "12.35",
// 3.0 -> "3", -0.004 -> "0". More integer digits than Precision give the scientific
// form ("1.5E12"). Non-finite values give "NAN", "INF" or "-INF".
std::string FormatNumber(int Precision, int Digits, double x);

// A part of the date-time value t: Kind 1 "yyyy-mm-dd hh:nn", 2 year, 3 month, 4 day,
// 5 hour, 6 minute, 7 second (two digits each). Empty for t <= 0, for t beyond the
// year 9999 and for any other Kind.
std::string DatePartText(int Kind, double t);

// Deletes the file at path if it exists, making it writable first. Failures ignored.
void ForceDeleteFile(const std::string& path);

// The system's temporary folder ($TMPDIR if set and not empty, else /tmp) with '/'
// appended.
std::string GetTempFolder();

// A byte count as text, with sep between number and unit; values are rounded up:
// below 1024 "n字节", then KB with 2, 1 or 0 decimals, then MB likewise
// (1025 -> "1.01 KB", 1048575 -> "1,024 KB").
std::string SizeToText(std::string_view sep, int64_t n);

// Digits of an unsigned decimal with "," between groups of three ("1234567" ->
// "1,234,567").
std::string GroupThousands(std::string_view digits);

}  // namespace qv
