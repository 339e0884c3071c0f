// What is known of a picture once it is loaded: its upright pixel size and the camera
// facts the caption templates and the information panel read. The picture reader
// (src/ui) fills it; plain logic reads it. A tag the picture lacks reads as 0 or "".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct TPictureFacts {
  // Pixel size after the orientation tag has been applied (the blank picture is 1 x 1).
  int Width = 1;
  int Height = 1;
  std::string Format;    // detected format, lower case ("jpeg", "png", "tiff", ...); "" unknown
  bool Decoded = false;  // the pixels could be decoded

  bool ExifPresent = false;  // the picture carried an EXIF block
  // EXIF texts as stored (before TrimExifText), decoded from code page 936.
  std::string Make, Model, Software;
  double ExposureTime = 0;  // seconds; rationals with a zero denominator count as n/1
  double FNumber = 0;
  int ExposureProgram = 0;
  int ISO = 0;  // first value of ISOSpeedRatings
  double ExposureBiasValue = 0;
  double MaxApertureValue = 0;  // APEX
  bool HasMaxApertureValue = false;
  int MeteringMode = 0;
  int Flash = 0;
  double FocalLength = 0;        // millimetres
  std::string DateTimeOriginal;  // "YYYY:MM:DD HH:MM:SS" as stored, "" when missing
  // DateTimeOriginal as a local date-time value (days since 1899-12-30), the show
  // builder's "exifdatetime"; 0 when missing or not a valid date and time.
  double ExifDateTime = 0;

  // The maker note read as an image file directory: its entry with tag 1 (an array of
  // 16-bit values), when there is one.
  bool MakerNoteTag1Exists = false;
  std::vector<uint16_t> MakerNoteTag1;

  // The first JPEG comment segment (marker 0xFE), its bytes decoded from code page 936.
  bool HasComment = false;
  std::string Comment;

  int BitsPerSample = 0;
  int SamplesPerPixel = 0;
};

}  // namespace qv
