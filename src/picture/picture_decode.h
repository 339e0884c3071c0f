// The decoders behind the picture reader, one per library. Each decodes the whole picture
// or, when fit is valid and not empty, a picture no larger than fit (aspect kept, never
// enlarged), using the library's own downscaling where it has one. Each returns false
// when it cannot decode the data; none throws.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/picture_facts.h"

namespace qv {

struct TDecoded {
  QImage Image;           // upright
  QSize FullSize;         // upright size of the whole picture, whatever was decoded
  int BitsPerSample = 0;  // of the picture as its decoder delivers it; 0 unknown
  int SamplesPerPixel = 0;
  std::string Format;  // set when the decoder told the format apart itself
};

// The size of full reduced to fit box, by the rule the viewport measures with
// (view/fit_rule.h: sides rounded to the nearest pixel); full itself when it already fits
// or box is not a valid non-empty size. Never below 1 x 1.
QSize FitSize(QSize full, QSize box);
// image scaled down to FitSize(image.size(), box) with smoothing.
QImage ScaleToFit(const QImage& image, QSize box);
// image scaled to exactly target with smoothing (palette pictures leave their palette
// first); image itself when it has that size already.
QImage ScaleTo(const QImage& image, QSize target);

// Qt's image readers (JPEG, PNG, GIF, BMP, ICO, CUR, TIFF, PBM/PGM/PPM, WBMP, WebP,
// ...). format is a name of DetectPictureFormat or "" to let Qt recognise the
// content. JPEG and TIFF come out upright by their orientation tag.
bool DecodeWithQt(const QByteArray& data, const std::string& format, QSize fit, TDecoded& out);

// Camera RAW through LibRaw. out.Format names the kind where the file's signature did
// not ("dng", "nef", "pef", "arw", "srf", or "raw").
bool DecodeWithLibRaw(const uint8_t* data, size_t size, QSize fit, TDecoded& out);

// HEIF and AVIF through libheif; the EXIF block such a file carries goes into facts.
bool DecodeWithLibHeif(const uint8_t* data, size_t size, QSize fit, TDecoded& out,
                       TPictureFacts& facts);

// PCX, PSD, TGA, JP2, J2K and WMF through ImageMagick's coder of that name.
bool DecodeWithMagick(const uint8_t* data, size_t size, const std::string& format, QSize fit,
                      TDecoded& out);

}  // namespace qv
